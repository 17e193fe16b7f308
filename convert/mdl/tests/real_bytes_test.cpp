// The shared real models, cut and damaged: every variant is refused or read
// within its bytes (AddressSanitizer watches the reads).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mdl_format.h"
#include "mdl_layout_check.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"
#include "mdl_strips.h"

namespace {

namespace fs = std::filesystem;

// Gathers every regular file below the mdl and negative folders; a missing folder is passed over
// rather than failing the test.
std::vector<fs::path> RealModels() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(ORVEK_TESTDATA_DIR);
  for (const char* folder : {"mdl", "negative"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  // Directory iteration has no fixed order, so the paths are sorted to give every run the same
  // sequence.
  std::sort(files.begin(), files.end());
  return files;
}

// Checks the bytes; when accepted, reads them as a conversion would.
bool CheckAndRead(const std::vector<uint8_t>& bytes) {
  // The budget is sized from the input's length, so the cost the layout check allows grows with
  // the file.
  InputCostBudget budget(bytes.size());
  if (!CheckMdlLayout(MdlBytes{bytes.data(), bytes.size()}, budget)) return false;
  // Only an accepted input reaches the reader. The bytes are copied into the held file buffer and
  // fileSize is set first, because the reader works from that buffer.
  MdlReaderState& state = MdlState();
  std::copy(bytes.begin(), bytes.end(), HoldMdlFileBuffer(bytes.size()));
  state.fileSize = bytes.size();
  EXPECT_TRUE(ReadMdlStripsAndFans()) << "an accepted model reads its strips";
  // The sample count is ignored: what matters is that sampling reads nothing outside the buffer.
  SampleMdlSequence(MdlFile(), &state.samples);
  return true;
}

class MdlRealBytes : public testing::Test {
 protected:
  void SetUp() override {
    files_ = RealModels();
    if (files_.empty()) GTEST_SKIP() << "no shared test data at " << ORVEK_TESTDATA_DIR;
  }
  // Resets the shared reader state so that no file's strips or samples carry over into the next
  // test.
  void TearDown() override { MdlState() = MdlReaderState{}; }
  std::vector<fs::path> files_;
};

TEST_F(MdlRealBytes, CutsAreRefusedOrReadWithinTheirBytes) {
  int cuts = 0;
  for (const fs::path& path : files_) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes about 300 prefixes per file. A 90,000-byte file steps by 300 through lengths 0 to
    // 89,700, and a file under 600 bytes steps by 1. The whole file is never among the cuts.
    const size_t step = std::max<size_t>(1, whole.size() / 300);
    for (size_t length = 0; length < whole.size(); length += step) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
      CheckAndRead(cut);
      ++cuts;
    }
  }
  EXPECT_GT(cuts, 0);
}

TEST_F(MdlRealBytes, DamagedBytesAreRefusedOrReadWithinTheirBytes) {
  int accepted = 0;
  for (const fs::path& path : files_) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header and the records behind it, where offsets and counts live.
    const size_t end = std::min<size_t>(whole.size(), 2048);
    // Damages one byte at a time on a fresh copy, at every seventh offset of the first 2048 bytes;
    // XOR with 0xA5 turns a zero byte into 0xA5.
    for (size_t at = 0; at < end; at += 7) {
      std::vector<uint8_t> bytes = whole;
      bytes[at] ^= 0xA5;
      accepted += CheckAndRead(bytes) ? 1 : 0;
    }
  }
  EXPECT_GT(accepted, 0) << "some damage leaves a readable model";
}

}  // namespace
