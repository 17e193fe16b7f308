/*
 * Wraps a runtime::Plugin holding Vorlith.dll: construction loads it or throws with the loader's
 * message, and destruction unloads it. Commands are found by name plus argument letters, then
 * called through the plugin. Int, Word and Text each read one member of the CallResult. The
 * lifecycle exports are called directly by their export names.
 */
#include "vorlith_host.h"

#include <stdexcept>

#include <host/lifecycle.h>

using runtime::Argument;
using runtime::CallResult;

VorlithHost::VorlithHost() {
  std::string error;
  // A failed load throws, so no host object exists and the destructor never unloads a plugin that
  // never loaded.
  if (!plugin_.Load("Vorlith.dll", &error)) throw std::runtime_error(error);
}

VorlithHost::~VorlithHost() { plugin_.Unload(); }

const runtime::CommandEntry& VorlithHost::Entry(const std::string& name, const std::string& arguments) const {
  const runtime::CommandEntry* entry = plugin_.Find(name, arguments);
  if (!entry) throw std::runtime_error("no entry " + name + " with letters " + arguments);
  return *entry;
}

CallResult VorlithHost::Call(const std::string& name, const std::string& arguments, const std::vector<Argument>& args) {
  return plugin_.Call(Entry(name, arguments), args);
}

int32_t VorlithHost::Int(const std::string& name, const std::string& arguments, const std::vector<Argument>& args) {
  return Call(name, arguments, args).integer;
}

uint32_t VorlithHost::Word(const std::string& name, const std::string& arguments, const std::vector<Argument>& args) {
  return Call(name, arguments, args).word;
}

std::string VorlithHost::Text(const std::string& name, const std::string& arguments,
                              const std::vector<Argument>& args) {
  CallResult r = Call(name, arguments, args);
  // Building a std::string from a null pointer is undefined, so a null result throws instead.
  if (!r.text) throw std::runtime_error(name + " gave a null string");
  return r.text;
}

void VorlithHost::Load(const std::string& path, int32_t xmlNo, uint32_t ignoreWhitespaces) {
  // The letters "SLD" match the argument order built here: S for the path, L for the number, D for
  // the flag.
  Call("LOAD XML", "SLD", {S(path.c_str()), L(xmlNo), D(ignoreWhitespaces)});
}

void VorlithHost::CallConstructor() {
  // Calls the export straight from the module, without looking up a command entry or going through
  // plugin_.Call.
  reinterpret_cast<void (*)()>(GetProcAddress(plugin_.Module(), kConstructorExport))();
}

void VorlithHost::CallDestructor() {
  reinterpret_cast<void (*)()>(GetProcAddress(plugin_.Module(), kDestructorExport))();
}

Argument L(int32_t v) { return Argument::Int(v); }
Argument D(uint32_t v) { return Argument::Word(v); }
Argument S(const char* v) { return Argument::Text(v); }
