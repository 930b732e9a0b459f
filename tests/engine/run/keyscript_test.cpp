// keyscript_test.cpp -- key scripts are read in whole lines: a comment of any
// length stays a comment, and a key line after it still counts.
#include <gtest/gtest.h>

#include "runkit.h"
#include "testenv.h"

namespace {

TEST(KeyScript, LongCommentsStayComments) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"holder", "var held=0\nvar k=0\nk=keyboard(57)\nif k<0\nheld=held+1\nendif\n"}});
  // Past byte 255 the comment reads like a key line: Space down at step 2.
  std::string comment = "#" + std::string(300, ' ') + "2 down 57  ";
  testenv_write(tree + "keys.txt", comment + std::string(2000, '-') + "\n5 down 57\n8 up 57\n");
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "12", "--keys", tree + "keys.txt"},
                       &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 1u);
  EXPECT_EQ(dump.elements[0].variable(0), 3) << "Space held for steps 5 to 7 only";
  testenv_remove_tree(tree);
}

}  // namespace
