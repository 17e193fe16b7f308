// Calls a command function the way the runtime does: one word per letter,
// the platform's calling convention carrying them (libffi).
#include <ffi.h>

#include <cstring>
#include <vector>

#include <runtime/plugin.h>

namespace runtime {

float CallResult::AsFloat() const {
  float f;
  std::memcpy(&f, &integer, sizeof f);
  return f;
}

CallResult CallByLetters(FARPROC function, char result, const std::string& arguments,
                         const std::vector<Argument>& args, bool passOldString, char* oldString) {
  CallResult out;
  out.letter = result;
  if (!function || args.size() != arguments.size()) return out;

  std::vector<ffi_type*> types;
  std::vector<void*> values;
  types.reserve(arguments.size() + 1);
  values.reserve(arguments.size() + 1);
  // Storage for pointer arguments; addresses stay put after the reserve.
  std::vector<void*> pointers(arguments.size() + 1);
  if (passOldString) {
    pointers[0] = oldString;
    types.push_back(&ffi_type_pointer);
    values.push_back(&pointers[0]);
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const Argument& a = args[i];
    switch (arguments[i]) {
      case 'L': types.push_back(&ffi_type_sint32); values.push_back(const_cast<int32_t*>(&a.integer)); break;
      case 'D': types.push_back(&ffi_type_uint32); values.push_back(const_cast<uint32_t*>(&a.word)); break;
      case 'F': types.push_back(&ffi_type_float); values.push_back(const_cast<float*>(&a.real)); break;
      case 'S':
        pointers[i + 1] = const_cast<char*>(a.text);
        types.push_back(&ffi_type_pointer);
        values.push_back(&pointers[i + 1]);
        break;
      case 'H':  // the array variable's value: the address of its item-pointer table
        pointers[i + 1] = reinterpret_cast<void*>(static_cast<uintptr_t>(a.word));
        types.push_back(&ffi_type_pointer);
        values.push_back(&pointers[i + 1]);
        break;
      default: return out;
    }
  }

  ffi_type* resultType = &ffi_type_void;
  switch (result) {
    case 'L':
    case 'F': resultType = &ffi_type_sint32; break;  // a float result is its bits
    case 'D':
    case '*': resultType = &ffi_type_uint32; break;
    case 'S': resultType = &ffi_type_pointer; break;
    case 'O': resultType = &ffi_type_double; break;
    default: break;
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), resultType, types.data()) != FFI_OK)
    return out;
  // Integer results come back widened to a full register (ffi_arg).
  alignas(16) unsigned char slot[16] = {};
  ffi_call(&cif, reinterpret_cast<void (*)()>(function), slot, values.data());
  switch (result) {
    case 'L':
    case 'F': {
      ffi_arg v;
      std::memcpy(&v, slot, sizeof v);
      out.integer = static_cast<int32_t>(v);
      break;
    }
    case 'D':
    case '*': {
      ffi_arg v;
      std::memcpy(&v, slot, sizeof v);
      out.word = static_cast<uint32_t>(v);
      break;
    }
    case 'S': std::memcpy(&out.text, slot, sizeof out.text); break;
    case 'O': std::memcpy(&out.real, slot, sizeof out.real); break;
    default: break;
  }
  return out;
}

}  // namespace runtime
