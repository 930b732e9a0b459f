/*
 * Makes a fresh tree, checks the engine exists there, removes it.
 */
#include <gtest/gtest.h>
#include "testenv.h"
TEST(Tree, EngineIsInstalled) {
  std::string tree = testenv_fresh_tree();
  EXPECT_TRUE(testenv_exists(testenv_engine(tree)));
  testenv_remove_tree(tree);
}
