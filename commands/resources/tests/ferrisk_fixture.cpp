#include "ferrisk_fixture.h"

void FerriskTest::SetUp() {
  runtime::ResetResourceRecords();
  std::string error;
  ASSERT_TRUE(runtime::LoadResourceModules(&error)) << error;
  ASSERT_TRUE(plugin_.Load("Ferrisk.dll", &error)) << error;
  platform::ResetProcLookupCounts();
}

void FerriskTest::TearDown() {
  plugin_.Unload();
  runtime::UnloadResourceModules();
  runtime::ResetResourceRecords();
}

void FerriskTest::Reload() {
  plugin_.Unload();
  std::string error;
  ASSERT_TRUE(plugin_.Load("Ferrisk.dll", &error)) << error;
  runtime::ClearRuntimeAsks();
  platform::ResetProcLookupCounts();
}

runtime::CallResult FerriskTest::Call(const std::string& name, const std::string& letters,
                                      const std::vector<runtime::Argument>& args) {
  const runtime::CommandEntry* entry = plugin_.Find(name, letters);
  if (!entry) {
    ADD_FAILURE() << "no entry " << name << " taking \"" << letters << "\"";
    return {};
  }
  return plugin_.Call(*entry, args);
}
