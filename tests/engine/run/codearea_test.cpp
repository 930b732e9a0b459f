// codearea_test.cpp -- the code area holds the brains of a full project:
// 256 elements with distinct brains of 200 lines compile and run.
#include <gtest/gtest.h>

#include <sstream>

#include "runkit.h"
#include "testenv.h"

namespace {

TEST(CodeArea, TwoHundredFiftySixDistinctBrainsOfTwoHundredLines) {
  std::vector<RunElement> elements;
  for (int e = 0; e < 256; ++e) {
    std::ostringstream b;
    b << "var a=0\nvar b=0\n";
    for (int g = 0; g < 40; ++g)  // 200 lines of code, 5 at a time
      b << "a=a+" << e + 1 << "\nif a>" << g * 7 << "\nb=distance(element,element#1)+limit(a,0," << g
        << ")\nendif\nvelocity_x_set(element,a-" << g << ")\n";
    elements.push_back({"e" + std::to_string(e), b.str()});
  }
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  std::string command = "exec ./engine.dll --headless --project '" + project + "' --steps 1 --dump '" +
                        tree + "dump.txt' 2>messages.txt";
  ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60), 0);
  std::string messages = testenv_read(tree + "messages.txt");
  EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages.substr(0, 2000);
  Dump dump = runkit_read_dump(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 256u);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(dump.elements[e].variable(0), 5 * 40 * (e + 1)) << e;
  testenv_remove_tree(tree);
}

}  // namespace
