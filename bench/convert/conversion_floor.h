// What a conversion cannot avoid because the converter's own steps prescribe
// it: the files it reads, the files it writes (texture BMPs, the temporary
// .x text) and, for a 3DS scene, loading the X converter and running it on
// that text. Timed alone, it is the floor under our time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ConversionFloor {
  std::vector<std::filesystem::path> reads;
  std::vector<std::pair<std::filesystem::path, std::vector<char>>> writes;
  std::string chainedConverter;            // loaded, run and unloaded per conversion
  std::filesystem::path chainedModel;      // what it converts
};

// The files a conversion left in the data folder (emptied first by the
// caller) become the writes.
void AddWrittenFiles(const std::filesystem::path& dataFolder, ConversionFloor* floor);
// The .x text the 3DS reader writes for the scene, kept in the data folder,
// and the X converter that reads it.
bool AddChainedXText(const std::filesystem::path& scene, const std::filesystem::path& dataFolder,
                     ConversionFloor* floor);

// One round of the floor's work; false when a file or the chained converter
// fails.
bool RunFloorOnce(const ConversionFloor& floor);
