// Which instructions of a linked 32-bit DLL its exports and its loader can
// reach, over the disassembly of objdump and the DLL's own tables: calls and
// jumps, fall-through, every absolute address the relocations name (function
// pointers, virtual tables, jump tables) inside what is reached, and each
// function whole once part of it is (its unwind range, so landing pads too).
// The link map names what the stripped DLL does not: functions, and the
// pieces of each section, so that a virtual table is reached only with the
// code that uses it. The instructions the x87 precision control rounds
// (sums, differences, products, quotients, square roots) are the ones a
// Direct3D 9 device that cut the precision to 24 bits would change.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "pe_file.h"

struct Instruction {
  uint32_t rva = 0;
  std::string mnemonic;  // prefixes dropped
  std::string operands;
};

// objdump -d --no-show-raw-insn output of the DLL.
bool ReadDisassembly(std::istream& in, uint32_t imageBase, std::vector<Instruction>* out, std::string* error);

// GNU ld's map of the link: the input sections placed (pieces) and the
// global symbols, addresses as RVAs.
struct MapPiece {
  uint32_t rva = 0;
  uint32_t size = 0;
  std::string section;  // input section name: .text, .rdata$_ZTV..., .ctors
  std::string object;   // archive(member) or object file
};
struct LinkMap {
  std::vector<MapPiece> pieces;                // sorted by address
  std::vector<std::pair<uint32_t, std::string>> symbols;  // sorted by address
};
bool ReadLinkMap(std::istream& in, uint32_t imageBase, LinkMap* out, std::string* error);

bool IsRoundedX87(const std::string& mnemonic);

// A call of printf or one of its kin: where, whose, and its format when it
// is a constant text.
struct FormatCall {
  size_t instruction = 0;
  std::string callee;
  bool known = false;
  std::string format;
  bool floating = false;  // a conversion of a floating value, or a format not known
};

struct Reach {
  std::vector<bool> reached;   // by instruction
  std::vector<long> from;      // the instruction it was reached from, -1 for a root
  std::vector<std::string> rootOf;  // by instruction, for roots: what made it one
  std::map<std::string, long> imports;  // "dll!name" of the slots reached, and the instruction naming each first
  std::vector<FormatCall> formatCalls;
  std::vector<std::string> problems;  // targets the disassembly does not hold as an instruction
};

class CodeGraph {
 public:
  CodeGraph(const PeFile& pe, std::span<const unsigned char> bytes, std::vector<Instruction> instructions,
            LinkMap map);
  bool Prepare(std::string* error);

  // Reachability from the exports, the entry point, the constructor, destructor
  // and callback lists and the unwinder's personality routines, never
  // entering a function named in blocked. A printf-family call whose format
  // is a constant without a floating conversion is not followed: its
  // floating conversions, the only code of it that computes on the x87
  // unit, never run.
  Reach Walk(const std::set<std::string>& blocked) const;

  const std::vector<Instruction>& Instructions() const { return instructions_; }
  // The function of an instruction as the map names it, "object section+offset"
  // for what no symbol names.
  const std::string& FunctionOf(size_t instruction) const { return names_[nameOf_[instruction]]; }
  // Root to instruction, one function per step.
  std::vector<std::string> PathTo(const Reach& reach, size_t instruction) const;

 private:
  long InstructionAt(uint32_t rva) const;
  long PieceAt(uint32_t rva) const;
  bool IsCode(uint32_t rva) const;
  std::string NameAt(uint32_t rva) const;
  std::string CalleeOf(size_t instruction) const;
  void ReadFormat(size_t call, int slot, FormatCall* out) const;

  const PeFile& pe_;
  std::span<const unsigned char> bytes_;
  std::vector<Instruction> instructions_;
  std::vector<uint32_t> rvas_;
  LinkMap map_;
  std::vector<uint32_t> relocations_;  // sorted
  std::vector<std::pair<uint32_t, uint32_t>> unwindRanges_;  // sorted [begin, end)
  std::vector<std::pair<uint32_t, std::string>> extraRoots_;
  std::vector<std::string> names_;
  std::vector<size_t> nameOf_;
  std::map<uint32_t, std::string> importSlots_;
};
