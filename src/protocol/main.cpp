// Process entry of the brain.
int main() { return 0; }
