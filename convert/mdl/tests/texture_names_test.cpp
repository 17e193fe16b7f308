/*
 * Tests the texture-name guard and the path join. IsSafeMdlTextureName accepts relative names,
 * including those where ".." is only part of a file name, and refuses empty names, ".." components
 * with either slash, drive prefixes and rooted paths. MdlTextureFilePath joins a folder and a name
 * into a 260-byte buffer; it refuses unsafe names, empty or bare-slash roots, and results that do
 * not fit, and then writes nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mdl_texture_names.h"

namespace {

TEST(MdlTextureNames, NamesThatLeaveTheDataFolderAreRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"skin.bmp", true},          {"sub/skin.bmp", true},       {"..skin.bmp", true},
      {"skin..bmp", true},         {"", false},                  {"../skin.bmp", false},
      {"a\\..\\..\\skin.bmp", false}, {"a/..", false},            {"..", false},
      {"C:skin.bmp", false},       {"c:\\windows\\skin.bmp", false}, {"/tmp/skin.bmp", false},
      {"\\skin.bmp", false},
  };
  for (auto [name, safe] : cases) EXPECT_EQ(safe, IsSafeMdlTextureName(name)) << name;
}

TEST(MdlTextureNames, PathsStayWithinTheirBuffer) {
  char path[260];
  ASSERT_TRUE(MdlTextureFilePath("C:\\data\\", "skin.bmp", path));
  EXPECT_STREQ("C:\\data\\skin.bmp", path);
  EXPECT_FALSE(MdlTextureFilePath("C:\\data\\", "../skin.bmp", path));
  for (const char* root : {"", "\\", "/"}) EXPECT_FALSE(MdlTextureFilePath(root, "skin.bmp", path)) << root;

  const std::string folder(200, 'f');
  // 200 + 59 = 259 characters plus the terminator fill the 260 bytes exactly; 60 characters would
  // need 261.
  const std::string fits(59, 'n');  // 200 + 59 characters and the terminator
  ASSERT_TRUE(MdlTextureFilePath(folder.c_str(), fits.c_str(), path));
  EXPECT_EQ(259u, std::strlen(path));
  const std::string tooLong(60, 'n');
  std::memset(path, 'x', sizeof path);
  EXPECT_FALSE(MdlTextureFilePath(folder.c_str(), tooLong.c_str(), path));
  EXPECT_EQ('x', path[0]) << "nothing is formed when it does not fit";
}

}  // namespace
