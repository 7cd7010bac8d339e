// The site as the browser tests and the speed measurement meet it: scripts/serve-web on a free
// port, and Debian's Chromium, headless, driven by playwright-core.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { chromium } from "playwright-core";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// Without the background-networking flags Chromium keeps trying hosts this machine cannot reach.
const CHROMIUM_FLAGS = [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
];

// Starts scripts/serve-web (which builds the site first); resolves with {server, url}.
export async function startServer() {
    const server = spawn(path.join(ROOT, "scripts/serve-web"), ["0"], {
        stdio: ["ignore", "pipe", "inherit"],
    });
    const url = await new Promise((resolve, reject) => {
        createInterface({ input: server.stdout }).on("line", (line) => {
            const match = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(line);
            if (match) resolve(match[1]);
        });
        server.on("exit", (code) => reject(new Error(`serve-web exited with ${code}`)));
    });
    return { server, url };
}

// playwright gives each launch a fresh, empty profile.
export function launchChromium() {
    return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: CHROMIUM_FLAGS });
}
