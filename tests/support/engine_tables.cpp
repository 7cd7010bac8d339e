// Builds the engine's start-up tables once before any test runs, as the brain's main does.
#include <gtest/gtest.h>

#include "search/engine_tables.h"

namespace {

class EngineTables : public testing::Environment {
  public:
    void SetUp() override { init_engine_tables(); }
};

const testing::Environment* const engine_tables =
    testing::AddGlobalTestEnvironment(new EngineTables);

} // namespace
