// A script as `orvek-host run` takes it, walking every node of a document
// with every query: each string result is freed exactly once, none leaks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <runtime/plugin.h>
#include <runtime/runtime_strings.h>
#include <runtime/script.h>

#include "xml_test_files.h"

namespace {

constexpr const char* kScene =
    "<scene version='2'>\n"
    "  <light kind='sun' power='3'/>\n"
    "  <!--props-->\n"
    "  <prop kind='crate'>wood<![CDATA[ <heavy> ]]></prop>\n"
    "  <prop kind='barrel' full='yes'>oil</prop>\n"
    "  <?editor keep?>\n"
    "</scene>\n";
// With white space kept: 1 scene, 2 text, 3 light, 4 text, 5 comment, 6 text,
// 7 prop, 8 "wood", 9 CDATA, 10 text, 11 prop, 12 "oil", 13 text, 14 PI, 15 text.
constexpr int kNodes = 15;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VorlithScriptTest, WalkingAWholeDocumentLeavesNoStringBehind) {
  std::string path = WriteTestFile("scene.xml", kScene);
  std::ostringstream script;
  script << "LOAD Vorlith.dll\n"
         << "LOAD XML \"" << path << "\", 1, 0\n"
         << "XML NODE COUNT 1\n";
  // Node numbers past the end are part of the walk: they give the neutral values.
  constexpr int kWalked = kNodes + 2;
  for (int n = 1; n <= kWalked; ++n) {
    script << "XML NODE NAME 1, " << n << "\n"
           << "XML NODE VALUE 1, " << n << "\n"
           << "XML NODE TEXT CONTENT 1, " << n << "\n"
           << "XML NODE TYPE 1, " << n << "\n"
           << "XML PARENT NODE 1, " << n << "\n"
           << "XML CHILD NODE COUNT 1, " << n << "\n"
           << "XML CHILD NODE INDEX 1, " << n << "\n"
           << "XML CHILD NODE 1, " << n << ", 1\n"
           << "XML ATTRIBUTE COUNT 1, " << n << "\n";
    for (int a = 1; a <= 3; ++a)
      script << "XML ATTRIBUTE NAME 1, " << n << ", " << a << "\n"
             << "XML ATTRIBUTE VALUE 1, " << n << ", " << a << "\n";
    script << "XML ATTRIBUTE VALUE BY NAME 1, " << n << ", \"kind\"\n"
           << "XML ATTRIBUTE VALUE BY NAME 1, " << n << ", \"kind\", \"none\"\n"
           << "HAS XML ATTRIBUTE 1, " << n << ", \"kind\"\n"
           << "XML FIND NEXT ELEMENT 1, " << n << "\n";
  }
  script << "XML FIND FIRST ELEMENT 1, 1, \"prop\", \"\", \"\"\n"
         << "XML FIND NEXT ELEMENT 1, 6, \"\", \"full\", \"yes\"\n"
         << "XML ERROR MESSAGE\n"
         << "HAS XML ERROR\n"
         << "XML ERROR LINE NUMBER\n"
         << "XML ERROR COLUMN NUMBER\n"
         << "XML EXIST 1\n"
         << "XML DOCUMENT ROOT 1\n"
         << "DELETE XML 1\n"
         << "XML EXIST 1\n";

  runtime::StringAllocatorStats before = runtime::StringStats();
  std::ostringstream out;
  std::ostringstream err;
  {
    runtime::Plugin plugin;
    std::istringstream in(script.str());
    ASSERT_EQ(runtime::RunScript(plugin, in, out, err), 0) << err.str();
    plugin.Unload();
  }
  runtime::StringAllocatorStats after = runtime::StringStats();
  EXPECT_EQ(after.doubleFrees, before.doubleFrees);
  EXPECT_EQ(after.foreignFrees, before.foreignFrees);
  EXPECT_EQ(after.nullFrees, before.nullFrees);
  EXPECT_EQ(after.live, before.live);
  size_t made = after.allocations - before.allocations;
  EXPECT_EQ(after.frees - before.frees, made);
  // Eleven string queries per node and one error message.
  EXPECT_EQ(made, static_cast<size_t>(kWalked * 11 + 1));

  std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines.front(), std::to_string(kNodes));
  // Node 1: scene, no value, its text without comment and instruction (over
  // several lines), element, no parent, 11 children.
  EXPECT_EQ(out.str().rfind("15\nscene\n\n\n  \n  \n  wood <heavy> \n  oil\n  \n\n0\n0\n11\n", 0), 0u) << out.str();
  // The two searches, the empty message, the record, exist, root, exist after the delete.
  std::vector<std::string> tail(lines.end() - 9, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"7", "11", "", "0", "0", "0", "1", "1", "0"}));
}

}  // namespace
