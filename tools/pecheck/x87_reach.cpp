/*
 * Finds which instructions of a 32-bit DLL can run, from its disassembly text, its link map and
 * its PE file. ReadDisassembly and ReadLinkMap turn the two texts into lists keyed by RVA. A
 * CodeGraph is built from those lists, and Prepare must run on it before anything else, since
 * Prepare fills the sorted addresses, import slots, names, unwind ranges and extra roots that
 * every other member reads. Walk starts at the exports, the entry point and those roots. It
 * follows fall-through, direct branches, relocated absolute addresses into code, import slots and
 * data pieces, and whole unwind ranges, and it records each call to a printf-like function and
 * whether its format can convert a floating value. PathTo then lists the chain of functions that
 * led to a reached instruction.
 */
#include "x87_reach.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>

namespace {

// Reads lowercase hex, with or without a leading 0x, into 32 bits. "616c1000" and "0x616c1000"
// both give 0x616c1000, while "", "0x", uppercase digits or any other character give false.
bool ParseHex(const std::string& text, uint32_t* value) {
  size_t at = text.rfind("0x", 0) == 0 ? 2 : 0;
  if (at >= text.size()) return false;
  uint64_t v = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    v = v * 16 + static_cast<uint64_t>(digit);
    // The value is checked after each digit, so the 64-bit sum never wraps: it reaches at most
    // 0xffffffff * 16 + 15 before the check refuses it.
    if (v > 0xffffffffu) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// Sets the message and returns false, so each failure is a single return statement.
bool Fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

// The disassembler prints these words before a mnemonic. ReadDisassembly skips them so the
// mnemonic is the instruction's own; "rep stos" is read as stos.
const std::set<std::string> kPrefixes = {"lock", "rep",  "repz", "repnz", "repe", "repne", "bnd", "notrack",
                                         "data16", "addr16", "cs", "ds", "ss", "es", "fs", "gs"};

// Mnemonics after which execution never falls through to the next instruction: jmp, every ret and
// iret form, lret, hlt and ud2. Conditional jumps do fall through.
bool EndsFlow(const std::string& m) {
  return m == "jmp" || m.rfind("ret", 0) == 0 || m == "lret" || m.rfind("iret", 0) == 0 || m == "hlt" ||
         m.rfind("ud2", 0) == 0;
}

// Any mnemonic that starts with j, so jmp and every conditional jump, plus the call and loop
// forms. m must not be empty, and ReadDisassembly never keeps an Instruction with an empty
// mnemonic.
bool IsBranch(const std::string& m) { return m[0] == 'j' || m.rfind("call", 0) == 0 || m.rfind("loop", 0) == 0; }

// printf and its kin: which argument is the format (the stack slot, 4 bytes
// each). The C++ forms are mingw's inline wrappers, emitted where used.
const std::map<std::string, int> kFormatFunctions = {
    {"__mingw_vsnprintf", 2},
    {"__mingw_snprintf", 2},
    {"__mingw_vsprintf", 1},
    {"__mingw_sprintf", 1},
    {"__mingw_vfprintf", 1},
    {"__mingw_fprintf", 1},
    {"__mingw_vprintf", 0},
    {"__mingw_printf", 0},
    {"snprintf(char*, unsigned int, char const*, ...)", 2},
    {"vsnprintf(char*, unsigned int, char const*, char*)", 2},
    {"sprintf(char*, char const*, ...)", 1},
    {"vsprintf(char*, char const*, char*)", 1},
    {"fprintf(_iobuf*, char const*, ...)", 1},
    {"vfprintf(_iobuf*, char const*, char*)", 1},
    {"printf(char const*, ...)", 0},
    {"vprintf(char const*, char*)", 0},
    {"std::__convert_from_v(int* const&, char*, int, char const*, ...)", 3},
    {"msvcrt.dll!printf", 0},
    {"msvcrt.dll!vprintf", 0},
    {"msvcrt.dll!fprintf", 1},
    {"msvcrt.dll!vfprintf", 1},
    {"msvcrt.dll!sprintf", 1},
    {"msvcrt.dll!vsprintf", 1},
    {"msvcrt.dll!_snprintf", 2},
    {"msvcrt.dll!_vsnprintf", 2},
};

// A conversion of a floating value: %[flags][width][.precision][length]
// followed by one of aAeEfFgG.
bool HasFloatingConversion(const std::string& format) {
  // Each '%' starts a scan past flag, width, precision and length characters, and the conversion
  // letter that follows decides. "%-8.3Lf" and "%g" give true; "%d" gives false.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789.*'hlLqjzItI", format[j])) ++j;
    if (j < format.size() && std::strchr("aAeEfFgG", format[j])) return true;
    // "%%" is a literal percent. i moves onto the second '%' so that it does not start a
    // conversion, which makes "%%f" give false.
    if (j < format.size() && format[j] == '%') i = j;
  }
  return false;
}

}  // namespace

// The m[0] test skips the regex for every mnemonic that does not start with f. The pattern takes
// the add, subtract, multiply and divide forms with optional p and s/l suffixes, their fi forms
// with integer operands, and fsqrt; fld and fstp do not match.
bool IsRoundedX87(const std::string& m) {
  static const std::regex rounded("^(f(add|sub|subr|mul|div|divr)p?[sl]?|fi(add|sub|subr|mul|div|divr)[sl]?|fsqrt)$");
  return m[0] == 'f' && std::regex_match(m, rounded);
}

// Keeps only lines that have an address, a colon and a tab, then the instruction. Section headers
// and symbol labels such as "616c1000 <_f>:" have no colon followed by a tab and are skipped.
bool ReadDisassembly(std::istream& in, uint32_t imageBase, std::vector<Instruction>* out, std::string* error) {
  std::string line;
  while (std::getline(in, line)) {
    // "  616c1000:\tsub    $0x1c,%esp"
    const size_t colon = line.find(":\t");
    if (colon == std::string::npos || colon == 0) continue;
    std::string address = line.substr(0, colon);
    address.erase(0, address.find_first_not_of(' '));
    uint32_t va;
    // A line whose text before the colon is not hex is skipped, not refused.
    if (!ParseHex(address, &va)) continue;
    std::istringstream words(line.substr(colon + 2));
    Instruction insn;
    // Addresses in the disassembly are VAs; subtracting the image base gives the RVAs that the PE
    // data and the link map use.
    insn.rva = va - imageBase;
    // Reads words until one is not a prefix; that word is the mnemonic, so the loop needs no body.
    while (words >> insn.mnemonic && kPrefixes.count(insn.mnemonic)) {
    }
    if (insn.mnemonic.empty()) continue;
    // The rest of the line, with leading blanks skipped, is the operand text, for example
    // "$0x1c,%esp".
    std::getline(words >> std::ws, insn.operands);
    // Addresses must rise strictly. InstructionAt binary-searches them, and a repeated address
    // would merge two instructions into one.
    if (!out->empty() && insn.rva <= out->back().rva) return Fail(error, "disassembly out of address order at " + address);
    out->push_back(insn);
  }
  if (out->empty()) return Fail(error, "no instructions in the disassembly");
  return true;
}

// Lines come in four shapes. pending carries a piece name whose address, size and object file sit
// on the next line because the name was too long for one. Any line that fits no later shape clears
// it, so only the very next line can complete a name.
bool ReadLinkMap(std::istream& in, uint32_t imageBase, LinkMap* out, std::string* error) {
  // " .text          0x616c1000      0x3c8 file", or the name alone on its
  // line and the rest on the next; "                0x616c1000    symbol".
  static const std::regex piece(R"(^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$)");
  static const std::regex pieceName(R"(^ (\S+)$)");
  static const std::regex pieceRest(R"(^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$)");
  static const std::regex symbol(R"(^\s+0x([0-9a-f]+)\s+([^\s=].*)$)");
  std::string line, pending;
  std::smatch m;
  auto add = [&](const std::string& section, const std::string& at, const std::string& size, const std::string& file) {
    uint32_t va = 0, bytes = 0;
    // A piece of size zero, or one placed below the image base, has no bytes in the image and is
    // dropped; so is any field that is not hex.
    if (!ParseHex(at, &va) || !ParseHex(size, &bytes) || bytes == 0 || va < imageBase) return;
    out->pieces.push_back({va - imageBase, bytes, section, file});
  };
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, piece)) {
      add(m[1], m[2], m[3], m[4]);
      pending.clear();
    } else if (std::regex_match(line, m, pieceName)) {
      pending = m[1];
    } else if (!pending.empty() && std::regex_match(line, m, pieceRest)) {
      add(pending, m[1], m[2], m[3]);
      pending.clear();
    } else if (std::regex_match(line, m, symbol)) {
      uint32_t va = 0;
      const std::string name = m[2];
      // A continuation line read with no pending name also matches the symbol pattern and gives a
      // "name" such as "0x3c8 file", which the 0x test drops. Assignment lines (" = ") and PROVIDE
      // lines name no placed code and are dropped too.
      if (ParseHex(m[1], &va) && va >= imageBase && name.rfind("0x", 0) != 0 && name.find(" = ") == std::string::npos &&
          name.rfind("PROVIDE", 0) != 0)
        out->symbols.emplace_back(va - imageBase, name);
      pending.clear();
    } else {
      pending.clear();
    }
  }
  // Pieces are sorted by start so PieceAt can binary-search them; symbols sort by address, then by
  // name.
  std::sort(out->pieces.begin(), out->pieces.end(), [](const MapPiece& a, const MapPiece& b) { return a.rva < b.rva; });
  std::sort(out->symbols.begin(), out->symbols.end());
  if (out->pieces.empty()) return Fail(error, "no sections placed in the link map");
  return true;
}

// bytes_ is a span, only a view, so the DLL's bytes must outlive the graph. Nothing is indexed
// here, and Prepare must run before any other member.
CodeGraph::CodeGraph(const PeFile& pe, std::span<const unsigned char> bytes, std::vector<Instruction> instructions,
                     LinkMap map)
    : pe_(pe), bytes_(bytes), instructions_(std::move(instructions)), map_(std::move(map)) {}

// Returns the index of the instruction that starts exactly at rva, or -1 for an address inside an
// instruction or outside the disassembly.
long CodeGraph::InstructionAt(uint32_t rva) const {
  auto it = std::lower_bound(rvas_.begin(), rvas_.end(), rva);
  return it != rvas_.end() && *it == rva ? it - rvas_.begin() : -1;
}

// Returns the last piece that starts at or before rva, if rva falls within its size. With a piece
// at 0x1000 of size 0x3c8, 0x13c7 finds it, and 0x13c8 gives -1 unless another piece starts there.
long CodeGraph::PieceAt(uint32_t rva) const {
  auto it = std::upper_bound(map_.pieces.begin(), map_.pieces.end(), rva,
                             [](uint32_t a, const MapPiece& p) { return a < p.rva; });
  if (it == map_.pieces.begin()) return -1;
  --it;
  return rva - it->rva < it->size ? it - map_.pieces.begin() : -1;
}

// An address is code only if it is in an executable section of the PE and also in a map piece from
// an input section whose name starts with .text. Executable bytes placed from other sections are
// not code here.
bool CodeGraph::IsCode(uint32_t rva) const {
  const PeSection* s = SectionAt(pe_, rva);
  if (!s || !(s->characteristics & kSectionExecutable)) return false;
  const long piece = PieceAt(rva);
  return piece >= 0 && map_.pieces[piece].section.rfind(".text", 0) == 0;
}

// Prefers the nearest symbol at or below rva, but only one inside the same piece. Otherwise it
// gives the object's file name, section and offset: for rva 0x1234 in a piece of obj/a.o at
// 0x1000, "a.o .text+0x234". A name with no '/' is used whole. The pair with "\xff" sorts after
// the names at rva, so a symbol exactly at rva counts.
std::string CodeGraph::NameAt(uint32_t rva) const {
  const long piece = PieceAt(rva);
  auto it = std::upper_bound(map_.symbols.begin(), map_.symbols.end(), std::make_pair(rva, std::string("\xff")));
  if (piece < 0) return "outside the map";
  const MapPiece& p = map_.pieces[piece];
  if (it != map_.symbols.begin() && std::prev(it)->first >= p.rva) return std::prev(it)->second;
  std::ostringstream text;
  text << p.object.substr(p.object.rfind('/') + 1) << " " << p.section << "+0x" << std::hex << (rva - p.rva);
  return text.str();
}

// The .eh_frame section: one FDE per function with unwind information,
// its CIE telling how the addresses are written and which personality
// routine the unwinder calls.
namespace {

// Reads bytes of one section by RVA and refuses any address beyond the section's file bytes or
// beyond the file itself, so a bad record cannot read out of bounds.
struct EhReader {
  const PeFile& pe;
  std::span<const unsigned char> bytes;
  const PeSection& section;

  bool Byte(uint32_t rva, uint8_t* v) const {
    if (rva < section.rva || rva - section.rva >= section.file_size) return false;
    // The offset is summed in 64 bits so a large file offset cannot wrap past the size check.
    const uint64_t at = uint64_t{section.file_offset} + (rva - section.rva);
    if (at >= bytes.size()) return false;
    *v = bytes[at];
    return true;
  }
  bool Word(uint32_t rva, uint32_t* v) const {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
      if (!Byte(rva + i, &b[i])) return false;
    }
    *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  // Decodes LEB128: seven bits per byte, lowest first, for as long as bit 7 is set, and advances
  // *rva past the value, so 0x80 0x01 gives 128. More than ten bytes, or a byte beyond the
  // section, gives false.
  bool Leb(uint32_t* rva, uint64_t* v, bool isSigned) const {
    *v = 0;
    int shift = 0;
    uint8_t b = 0;
    do {
      if (shift > 63 || !Byte((*rva)++, &b)) return false;
      *v |= uint64_t{b & 0x7fu} << shift;
      shift += 7;
    } while (b & 0x80);
    // In the signed form, bit 6 of the last byte extends the sign, so the single byte 0x7f gives
    // -1.
    if (isSigned && shift < 64 && (b & 0x40)) *v |= ~uint64_t{0} << shift;
    return true;
  }
  // A pointer in the given encoding, as an address (VA); false for one this
  // reader does not know.
  bool Pointer(uint32_t* rva, uint8_t encoding, bool applied, uint32_t* value) const {
    // The field's own address, kept before *rva advances, is what a pc-relative value counts from.
    const uint32_t field = *rva;
    uint64_t v = 0;
    switch (encoding & 0x0f) {
      case 0x00:
      case 0x03:
      case 0x0b: {
        uint32_t w;
        if (!Word(*rva, &w)) return false;
        *rva += 4;
        v = w;
        break;
      }
      case 0x01:
        if (!Leb(rva, &v, false)) return false;
        break;
      case 0x09:
        if (!Leb(rva, &v, true)) return false;
        break;
      default:
        return false;
    }
    if (applied) {
      switch (encoding & 0x70) {
        case 0x00: break;
        // A pc-relative value adds the field's VA, the image base plus its RVA: a field at RVA
        // 0x5010 holding 0x20 gives the image base plus 0x5030.
        case 0x10: v += pe.image_base + field; break;
        default: return false;
      }
    }
    *value = static_cast<uint32_t>(v);
    return true;
  }
};

}  // namespace

// Fills everything the other members read: sorted instruction addresses, sorted relocations,
// import slots, one name per instruction, unwind ranges and extra roots. It returns false with a
// message when the .eh_frame section is absent or cannot be parsed.
bool CodeGraph::Prepare(std::string* error) {
  for (const Instruction& insn : instructions_) rvas_.push_back(insn.rva);
  relocations_ = pe_.relocations;
  std::sort(relocations_.begin(), relocations_.end());
  // Keyed by the slot's RVA. The value, such as "msvcrt.dll!printf", is how CalleeOf and Walk name
  // an import, in the same form as the msvcrt.dll keys of kFormatFunctions.
  for (const PeImport& import : pe_.imports) importSlots_[import.slot] = import.dll + "!" + import.name;

  // Names, once each.
  std::map<std::string, size_t> known;
  for (const Instruction& insn : instructions_) {
    const std::string name = NameAt(insn.rva);
    auto [it, added] = known.emplace(name, names_.size());
    if (added) names_.push_back(name);
    nameOf_.push_back(it->second);
  }

  const PeSection* eh = nullptr;
  for (const PeSection& s : pe_.sections) {
    // The section table cuts names to eight bytes, so .eh_frame appears as .eh_fram; the last
    // section that matches wins.
    if (s.name.rfind(".eh_fram", 0) == 0) eh = &s;
  }
  if (!eh) return Fail(error, "no .eh_frame section");
  EhReader r{pe_, bytes_, *eh};
  std::map<uint32_t, uint8_t> fdeEncoding;  // by CIE
  // Each record is a 4-byte length that excludes itself, then a 4-byte id: 0 for a CIE, otherwise
  // the distance back to its CIE. The loop needs 8 bytes left to read both.
  for (uint32_t at = eh->rva; at + 8 <= eh->rva + eh->file_size;) {
    uint32_t length = 0, id = 0;
    // A zero length ends the list, and so does a length that cannot be read.
    if (!r.Word(at, &length) || length == 0) break;
    // 0xffffffff announces the 64-bit length form, which is refused.
    if (length == 0xffffffff || !r.Word(at + 4, &id)) return Fail(error, ".eh_frame record not readable");
    const uint32_t next = at + 4 + length;
    if (id == 0) {  // CIE
      uint32_t p = at + 8;
      uint8_t version = 0;
      std::string augmentation;
      if (!r.Byte(p++, &version)) return Fail(error, "CIE cut short");
      // The augmentation string runs to its NUL; an unreadable byte also ends it.
      for (uint8_t c; r.Byte(p++, &c) && c;) augmentation += static_cast<char>(c);
      uint64_t ignored;
      // The code and data alignment factors are read only to be passed over.
      if (!r.Leb(&p, &ignored, false) || !r.Leb(&p, &ignored, true)) return Fail(error, "CIE cut short");
      // The return address register is one byte in version 1 and a ULEB128 in later versions.
      if (version == 1) {
        ++p;
      } else if (!r.Leb(&p, &ignored, false)) {
        return Fail(error, "CIE cut short");
      }
      uint8_t encoding = 0;
      // With a 'z' augmentation, a length comes first, then one field for each further letter. R
      // is the FDE address encoding, L is an LSDA encoding byte that is passed over, and P is the
      // personality encoding and its pointer.
      if (!augmentation.empty() && augmentation[0] == 'z') {
        if (!r.Leb(&p, &ignored, false)) return Fail(error, "CIE cut short");
        for (char c : augmentation.substr(1)) {
          uint8_t e = 0;
          if (c == 'R') {
            if (!r.Byte(p++, &encoding)) return Fail(error, "CIE cut short");
          } else if (c == 'L') {
            ++p;
          } else if (c == 'P') {
            uint32_t personality = 0;
            if (!r.Byte(p++, &e) || !r.Pointer(&p, e, true, &personality)) return Fail(error, "personality not readable");
            // Encoding bit 0x80 makes the pointer the address of a slot that holds the routine's
            // address, so the word in that slot is read.
            if (e & 0x80 && !ReadWordAt(pe_, bytes_, personality - pe_.image_base, &personality))
              return Fail(error, "personality slot not readable");
            // The unwinder calls this routine, and no call in the code does, so it becomes a root.
            extraRoots_.emplace_back(personality - pe_.image_base, "the unwinder's personality routine");
          } else {
            return Fail(error, std::string("CIE augmentation not known: ") + c);
          }
        }
      }
      // Stored under the CIE's own address for its FDEs to find. The encoding is 0, absolute
      // words, when the CIE has no R letter.
      fdeEncoding[at] = encoding;
    } else {  // FDE: its CIE lies id bytes before the id
      // The id counts back from the id field itself: an FDE at 0x5020 with id 0x24 has its CIE at
      // 0x5024 - 0x24 = 0x5000. The CIE must come earlier in the section, or the lookup finds
      // nothing.
      auto cie = fdeEncoding.find(at + 4 - id);
      if (cie == fdeEncoding.end()) return Fail(error, "FDE without its CIE");
      uint32_t p = at + 8, begin = 0, range = 0;
      // The start is decoded with the CIE's full encoding. The length uses only the format bits,
      // because it is a size and not an address.
      if (!r.Pointer(&p, cie->second, true, &begin) || !r.Pointer(&p, cie->second & 0x0f, false, &range))
        return Fail(error, "FDE addresses not readable");
      // Ranges are half-open RVA pairs, start included and end excluded; empty ones are dropped.
      if (range) unwindRanges_.emplace_back(begin - pe_.image_base, begin - pe_.image_base + range);
    }
    at = next;
  }
  // Sorted by start so Walk can find the range around an address by binary search.
  std::sort(unwindRanges_.begin(), unwindRanges_.end());

  // What the runtime calls without a call in the code: the entries of the
  // constructor, destructor, C runtime start-up and TLS callback lists.
  for (const MapPiece& piece : map_.pieces) {
    const std::string& s = piece.section;
    // rfind with position 0 returns nonzero unless the name starts with that prefix, so pieces of
    // every other section are passed over.
    if (s.rfind(".ctors", 0) && s.rfind(".dtors", 0) && s.rfind(".CRT$", 0) && s.rfind(".tls", 0)) continue;
    auto it = std::lower_bound(relocations_.begin(), relocations_.end(), piece.rva);
    for (; it != relocations_.end() && *it < piece.rva + piece.size; ++it) {
      uint32_t target;
      // Each relocated word of such a piece that points into code is an entry and becomes a root.
      // Other words, such as list ends, are not roots.
      if (ReadWordAt(pe_, bytes_, *it, &target) && IsCode(target - pe_.image_base))
        extraRoots_.emplace_back(target - pe_.image_base, "the list " + s);
    }
  }
  return true;
}

// Names what a call or jmp at i reaches: "dll!name" for an import, or the FunctionOf name of the
// target. It returns an empty string when it cannot tell.
std::string CodeGraph::CalleeOf(size_t i) const {
  const Instruction& insn = instructions_[i];
  uint32_t target = 0;
  if (insn.operands.rfind("*", 0) == 0) {
    // call *slot: the word it names, when that is relocated
    const uint32_t end = i + 1 < instructions_.size() ? instructions_[i + 1].rva : insn.rva + 16;
    auto it = std::lower_bound(relocations_.begin(), relocations_.end(), insn.rva);
    // The first relocation inside the instruction holds the slot's absolute address; without one,
    // the target is unknown.
    if (it == relocations_.end() || *it >= end || !ReadWordAt(pe_, bytes_, *it, &target)) return "";
    auto slot = importSlots_.find(target - pe_.image_base);
    return slot == importSlots_.end() ? "" : slot->second;
  }
  std::istringstream words(insn.operands);
  std::string first;
  // A direct target is printed first as a hex address, for example "616c1230 <_f>".
  words >> first;
  if (!ParseHex(first, &target)) return "";
  const long callee = InstructionAt(target - pe_.image_base);
  if (callee < 0) return "";
  // A thunk: jmp *slot of an import.
  if (instructions_[callee].mnemonic == "jmp" && instructions_[callee].operands.rfind("*", 0) == 0) {
    // The recursion goes only one level deep: CalleeOf on the jmp takes the indirect branch above
    // and does not come back here, so the thunk is named after its import.
    std::string through = CalleeOf(static_cast<size_t>(callee));
    if (!through.empty()) return through;
  }
  return FunctionOf(static_cast<size_t>(callee));
}

// The format of a call: the constant the code stores into its stack slot
// shortly before, "movl $address,offset(%esp)", read from the DLL.
void CodeGraph::ReadFormat(size_t call, int slot, FormatCall* out) const {
  // Slot k sits 4k bytes above esp, so slot 0 is written "(%esp)" and slot 2 "0x8(%esp)", as the
  // disassembler writes them.
  const std::string destination = slot ? "0x" + [&] {
    std::ostringstream s;
    s << std::hex << slot * 4;
    return s.str();
  }() + "(%esp)" : "(%esp)";
  // Looks back at most 12 instructions and stops at any branch or end of flow, so the store must
  // lie in the same straight run as the call.
  for (size_t back = 1; back <= 12 && back <= call; ++back) {
    const Instruction& insn = instructions_[call - back];
    if (IsBranch(insn.mnemonic) || EndsFlow(insn.mnemonic)) break;
    const size_t comma = insn.operands.rfind(',');
    // Only the last operand is the destination; stores to other places are passed over.
    if (comma == std::string::npos || insn.operands.substr(comma + 1) != destination) continue;
    uint32_t address = 0;
    const std::string source = insn.operands.substr(0, comma);
    // The nearest store to the slot decides, and anything but movl of an immediate leaves the
    // format unknown. substr(1) drops the '$', leaving "0x..." for ParseHex.
    if (insn.mnemonic != "movl" || source.rfind("$0x", 0) != 0 || !ParseHex(source.substr(1), &address)) return;
    const uint32_t rva = address - pe_.image_base;
    const PeSection* s = SectionAt(pe_, rva);
    if (!s) return;
    std::string text;
    // Reads up to the NUL within the section's file bytes; running out of those bytes, or out of
    // the file, leaves the format unknown.
    for (uint32_t at = rva; at - s->rva < s->file_size; ++at) {
      const uint64_t offset = uint64_t{s->file_offset} + (at - s->rva);
      if (offset >= bytes_.size()) return;
      if (bytes_[offset] == 0) {
        out->known = true;
        out->format = text;
        return;
      }
      text.push_back(static_cast<char>(bytes_[offset]));
    }
    return;
  }
}

// Starts at the roots and marks every instruction that can run; instructions whose name is in
// blocked are never entered. Instructions come from one stack and map pieces of data from another,
// with data taken first. from records which instruction first reached each one, or -1 for a root,
// whose reason is kept in rootOf.
Reach CodeGraph::Walk(const std::set<std::string>& blocked) const {
  Reach reach;
  const size_t n = instructions_.size();
  reach.reached.assign(n, false);
  reach.from.assign(n, -1);
  reach.rootOf.assign(n, "");
  std::vector<bool> pieceReached(map_.pieces.size(), false);
  std::vector<bool> rangeExpanded(unwindRanges_.size(), false);
  std::vector<size_t> work;
  std::set<size_t> blockedNames;
  for (size_t k = 0; k < names_.size(); ++k) {
    if (blocked.count(names_[k])) blockedNames.insert(k);
  }

  // Refuses -1, an instruction already reached, and one under a blocked name, so each instruction
  // is pushed at most once and its from is set only once.
  auto push = [&](long i, long from, const std::string& root) {
    if (i < 0 || reach.reached[i] || blockedNames.count(nameOf_[i])) return;
    reach.reached[i] = true;
    reach.from[i] = from;
    if (from < 0) reach.rootOf[i] = root;
    work.push_back(static_cast<size_t>(i));
  };
  // A code address where no instruction starts goes into problems, because the walk cannot go on
  // from it.
  auto pushAddress = [&](uint32_t rva, long from, const std::string& root) {
    const long i = InstructionAt(rva);
    if (i < 0) {
      std::ostringstream text;
      text << "code at 0x" << std::hex << rva + pe_.image_base << " is no instruction of the disassembly";
      reach.problems.push_back(text.str());
      return;
    }
    push(i, from, root);
  };
  // An absolute address met in reached code or data.
  std::vector<long> dataWork;
  std::vector<long> dataFrom;
  // An absolute address can be an import slot, recorded with the instruction it came from; code,
  // which is pushed; or data inside a map piece. A piece's relocated words are read only once, for
  // example a table of function pointers reached through its address.
  auto reference = [&](uint32_t target, long from) {
    const uint32_t rva = target - pe_.image_base;
    auto slot = importSlots_.find(rva);
    if (slot != importSlots_.end()) {
      reach.imports.emplace(slot->second, from);
      return;
    }
    if (IsCode(rva)) {
      pushAddress(rva, from, "");
      return;
    }
    const PeSection* s = SectionAt(pe_, rva);
    if (!s || s->name.rfind(".eh_fram", 0) == 0) return;  // the unwinder's, reached below by ranges
    const long piece = PieceAt(rva);  // an end marker between pieces holds nothing
    if (piece < 0 || pieceReached[piece]) return;
    pieceReached[piece] = true;
    dataWork.push_back(piece);
    dataFrom.push_back(from);
  };

  // The roots are every export, the entry point when it is not 0, and the extra roots that Prepare
  // found.
  for (size_t k = 0; k < pe_.export_names.size(); ++k)
    pushAddress(pe_.export_addresses[k], -1, "export " + pe_.export_names[k]);
  if (pe_.entry_point) pushAddress(pe_.entry_point, -1, "the loader's entry point");
  for (const auto& [rva, why] : extraRoots_) pushAddress(rva, -1, why);

  while (!work.empty() || !dataWork.empty()) {
    // All pending data pieces are handled before the next instruction is taken.
    if (!dataWork.empty()) {
      const MapPiece& piece = map_.pieces[dataWork.back()];
      const long from = dataFrom.back();
      dataWork.pop_back();
      dataFrom.pop_back();
      auto it = std::lower_bound(relocations_.begin(), relocations_.end(), piece.rva);
      for (; it != relocations_.end() && *it < piece.rva + piece.size; ++it) {
        uint32_t target;
        // Every word of the piece that the loader relocates is an address, and each one is taken
        // up as a reference.
        if (ReadWordAt(pe_, bytes_, *it, &target)) reference(target, from);
      }
      continue;
    }
    const size_t i = work.back();
    work.pop_back();
    const Instruction& insn = instructions_[i];

    // The whole function once any of it is reached: landing pads and jump
    // table targets lie inside it.
    auto range = std::upper_bound(unwindRanges_.begin(), unwindRanges_.end(),
                                  std::make_pair(insn.rva, uint32_t{0xffffffff}));
    if (range == unwindRanges_.begin()) {
      range = unwindRanges_.end();
    } else {
      --range;
      const size_t r = static_cast<size_t>(range - unwindRanges_.begin());
      // The first time any instruction of a range is reached, every instruction of that range is
      // pushed, because landing pads and jump-table targets are reached by no visible branch.
      if (insn.rva < range->second && !rangeExpanded[r]) {
        rangeExpanded[r] = true;
        auto first = std::lower_bound(rvas_.begin(), rvas_.end(), range->first);
        for (auto at = first; at != rvas_.end() && *at < range->second; ++at) push(at - rvas_.begin(), static_cast<long>(i), "");
      }
    }

    // The end of this instruction's bytes, used to find the relocations inside it.
    const uint32_t end = i + 1 < n ? instructions_[i + 1].rva : insn.rva + 16;
    bool follow = true;
    if (insn.mnemonic.rfind("call", 0) == 0) {
      const std::string callee = CalleeOf(i);
      auto format = kFormatFunctions.find(callee);
      // Inside one of them the format is a parameter: their callers are read.
      auto self = kFormatFunctions.find(FunctionOf(i));
      // For a call to a format function from outside those functions, the format is read. The call
      // is followed only when the format is unknown or has a floating conversion, so a call to
      // printf with "%d" does not reach printf's code through this call.
      if (format != kFormatFunctions.end() && self == kFormatFunctions.end()) {
        FormatCall call;
        call.instruction = i;
        call.callee = callee;
        ReadFormat(i, format->second, &call);
        call.floating = !call.known || HasFloatingConversion(call.format);
        reach.formatCalls.push_back(call);
        follow = call.floating;
      }
    }
    if (follow) {
      for (auto it = std::lower_bound(relocations_.begin(), relocations_.end(), insn.rva);
           it != relocations_.end() && *it < end; ++it) {
        uint32_t target;
        if (ReadWordAt(pe_, bytes_, *it, &target)) reference(target, static_cast<long>(i));
      }
      // Direct branches and calls carry their target in hex. Indirect ones, whose operands start
      // with '*', were met as relocations above.
      if (IsBranch(insn.mnemonic) && insn.operands.rfind("*", 0) != 0) {
        std::istringstream words(insn.operands);
        std::string first;
        words >> first;
        uint32_t target;
        if (ParseHex(first, &target)) pushAddress(target - pe_.image_base, static_cast<long>(i), "");
      }
    }
    // Falling through, never out of the function's unwind range into the
    // next one: that happens only after a call that does not return.
    bool fallsOut = false;
    // When the next instruction lies at or beyond the end of the current range, falling through is
    // not taken. An example is a call to a function that never returns, placed last in its
    // function.
    if (range != unwindRanges_.end() && insn.rva >= range->first && insn.rva < range->second && i + 1 < n)
      fallsOut = instructions_[i + 1].rva >= range->second;
    // Falling through also needs the next instruction to be code, so the walk stops at the end of
    // the .text pieces.
    if (!EndsFlow(insn.mnemonic) && !fallsOut && i + 1 < n && IsCode(instructions_[i + 1].rva))
      push(static_cast<long>(i + 1), static_cast<long>(i), "");
  }
  return reach;
}

// Follows the from links back from instruction i to its root. It adds the FunctionOf name each
// time the name changes, innermost first, and ends with the root's reason, such as "export g".
std::vector<std::string> CodeGraph::PathTo(const Reach& reach, size_t i) const {
  std::vector<std::string> path;
  long at = static_cast<long>(i);
  // names_.size() is no name's index, so the first instruction always adds its name.
  size_t last = names_.size();
  for (size_t steps = 0; at >= 0 && steps < instructions_.size(); ++steps) {
    if (nameOf_[at] != last) path.push_back(FunctionOf(static_cast<size_t>(at)));
    last = nameOf_[at];
    if (reach.from[at] < 0) {
      path.push_back(reach.rootOf[at]);
      break;
    }
    at = reach.from[at];
  }
  return path;
}
