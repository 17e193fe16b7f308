// The fatal checks: a box captioned "Error" (on standard error here), then
// the process ends with code 1. Each child starts a fresh process, so the
// library's state there is only what the test sets up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <host/lifecycle.h>
#include <windows.h>

#include "vorlith_host.h"
#include "xml_test_files.h"

namespace {

using ::testing::ExitedWithCode;

class VorlithFatalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The message as the box shows it, as a whole line.
std::string Box(const std::string& message) { return "Error: " + message + "\n"; }

TEST_F(VorlithFatalTest, DocumentNumbersOutOfRangeEndTheProcess) {
  VorlithHost host;
  EXPECT_EXIT(host.Call("XML EXIST", "L", {L(101)}), ExitedWithCode(1), Box("Invalid XML number!"));
  EXPECT_EXIT(host.Call("XML EXIST", "L", {L(0)}), ExitedWithCode(1), Box("Invalid XML number!"));
  EXPECT_EXIT(host.Call("DELETE XML", "L", {L(-1)}), ExitedWithCode(1), Box("Invalid XML number!"));
  EXPECT_EXIT(host.Call("XML NODE COUNT", "L", {L(INT32_MIN)}), ExitedWithCode(1), Box("Invalid XML number!"));
  EXPECT_EXIT(host.Call("XML NODE NAME", "LL", {L(101), L(1)}), ExitedWithCode(1), Box("Invalid XML number!"));
}

TEST_F(VorlithFatalTest, EveryQueryOfAnEmptySlotEndsTheProcess) {
  VorlithHost host;
  std::string path = WriteTestFile("one.xml", "<a b='c'/>");
  host.Load(path, 4);
  ASSERT_EQ(host.Word("XML EXIST", "L", {L(4)}), 1u);
  // Every command of the node family, each on the empty slot 5.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"XML DOCUMENT ROOT", "L"}, {"XML NODE COUNT", "L"}, {"XML NODE NAME", "LL"}, {"XML NODE VALUE", "LL"},
      {"XML NODE TYPE", "LL"}, {"XML NODE TEXT CONTENT", "LL"}, {"XML PARENT NODE", "LL"},
      {"XML CHILD NODE COUNT", "LL"}, {"XML CHILD NODE", "LLL"}, {"XML CHILD NODE INDEX", "LL"},
      {"XML FIND FIRST ELEMENT", "LLSSS"}, {"XML FIND NEXT ELEMENT", "LL"}, {"XML FIND NEXT ELEMENT", "LLSSS"},
      {"XML ATTRIBUTE COUNT", "LL"}, {"XML ATTRIBUTE NAME", "LLL"}, {"XML ATTRIBUTE VALUE", "LLL"},
      {"XML ATTRIBUTE VALUE BY NAME", "LLS"}, {"XML ATTRIBUTE VALUE BY NAME", "LLSS"}, {"HAS XML ATTRIBUTE", "LLS"},
  };
  ASSERT_EQ(commands.size(), 19u);
  for (const auto& [name, letters] : commands) {
    SCOPED_TRACE(name + " " + letters);
    std::vector<runtime::Argument> args;
    args.push_back(L(5));
    for (size_t i = 1; i < letters.size(); ++i) args.push_back(letters[i] == 'S' ? S("b") : L(1));
    EXPECT_EXIT(host.Call(name, letters, args), ExitedWithCode(1), Box("The XML number does not exist!"));
  }
}

TEST_F(VorlithFatalTest, LoadTestsTheFileBeforeTheNumber) {
  VorlithHost host;
  // Fixed names: the child is a new process with a scratch folder of its own.
  const std::string missing = "/nonexistent-vorlith-folder/missing.xml";
  EXPECT_EXIT(host.Load(missing, 0), ExitedWithCode(1), Box("Could not open XML file: " + missing));
  EXPECT_EXIT(host.Load(missing, 1), ExitedWithCode(1), Box("Could not open XML file: " + missing));
  // The library could fetch a URL, but it is not a local file.
  EXPECT_EXIT(host.Load("http://127.0.0.1:9/level.xml", 1), ExitedWithCode(1),
              Box("Could not open XML file: http://127.0.0.1:9/level.xml"));
  // A folder is no file, although the stream opens on some systems.
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_EXIT(host.Load(folder, 1), ExitedWithCode(1), Box("Could not open XML file: " + folder));
  // Neither is a FIFO nor a device: opening or reading them can wait for ever.
  const std::string fifo = (std::filesystem::temp_directory_path() / "vorlith-fatal-test.fifo").string();
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(host.Load(fifo, 1), ExitedWithCode(1), Box("Could not open XML file: " + fifo));
  std::filesystem::remove(fifo);
  EXPECT_EXIT(host.Load("/dev/zero", 1), ExitedWithCode(1), Box("Could not open XML file: /dev/zero"));
  // An existing file with a bad number gets to the range check.
  std::string present = WriteTestFile("present.xml", "<a/>");
  EXPECT_EXIT(host.Load(present, 101), ExitedWithCode(1), Box("Invalid XML number!"));
}

TEST_F(VorlithFatalTest, TheFileMessageHoldsTheWholePath) {
  VorlithHost host;
  const std::string longPath = "/nonexistent-vorlith-folder/" + std::string(300, 'p') + ".xml";
  ASSERT_GT(longPath.size(), 300u);
  EXPECT_EXIT(host.Load(longPath, 1), ExitedWithCode(1), Box("Could not open XML file: " + longPath));
}

TEST_F(VorlithFatalTest, WithoutAParserOnlyExistAndDeleteWork) {
  VorlithHost host;
  host.CallDestructor();
  EXPECT_EQ(host.Word("XML EXIST", "L", {L(1)}), 0u);
  host.Call("DELETE XML", "L", {L(1)});
  std::string path = WriteTestFile("one.xml", "<a/>");
  EXPECT_EXIT(host.Load(path, 1), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Call("HAS XML ERROR", "", {}), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Call("XML ERROR MESSAGE", "", {}), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Call("XML ERROR LINE NUMBER", "", {}), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Call("XML ERROR COLUMN NUMBER", "", {}), ExitedWithCode(1), Box("XML Parser not initialized!"));
  // The parser is checked before the number.
  EXPECT_EXIT(host.Call("XML NODE COUNT", "L", {L(0)}), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Load("/nonexistent-vorlith-folder/missing.xml", 0), ExitedWithCode(1), Box("XML Parser not initialized!"));
  EXPECT_EXIT(host.Call("XML EXIST", "L", {L(101)}), ExitedWithCode(1), Box("Invalid XML number!"));
}

// Straight after the library is loaded, before the runtime called Constructor.
TEST_F(VorlithFatalTest, ExistAndDeleteWorkBeforeConstructor) {
  EXPECT_EXIT(
      {
        HMODULE module = LoadLibraryA("Vorlith.dll");
        if (!module) std::exit(2);
        auto exist = reinterpret_cast<uint32_t (*)(int32_t)>(GetProcAddress(module, "XMLExist"));
        auto remove = reinterpret_cast<void (*)(int32_t)>(GetProcAddress(module, "DeleteXML"));
        auto hasError = reinterpret_cast<uint32_t (*)()>(GetProcAddress(module, "HasXMLError"));
        if (!exist || !remove || !hasError) std::exit(3);
        if (exist(1) != 0 || exist(100) != 0) std::exit(4);
        remove(1);
        hasError();
      },
      ExitedWithCode(1), Box("XML Parser not initialized!"));
}

}  // namespace
