/*
 * Checks how XTextBuffer writes .x text: a buffer writes templates only once WriteXHeader has
 * enabled it, each Begin or Write call appends one template's lines, and GetXText with
 * GetXTextLength return the text so far. The helpers give a test an enabled buffer and the text
 * after the fixed header, so expectations hold only what the test wrote. The cases pin down exact
 * layout, printf-equal numbers, name and file-name rewriting, edits made in the caller's arrays,
 * and what happens at the capacity.
 */
#include "x_text_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "x_names.h"

namespace {

// Enabled by writing the header; the capacity defaults to kXTextCapacity, and one test passes a
// smaller one to reach the limit quickly.
std::unique_ptr<XTextBuffer> EnabledBuffer(size_t capacity = kXTextCapacity) {
  auto buffer = std::make_unique<XTextBuffer>(capacity);
  buffer->WriteXHeader();
  return buffer;
}

// The text written after the header.
std::string Body(const XTextBuffer& buffer) {
  std::string text(buffer.GetXText(), buffer.GetXTextLength());
  // Drops exactly the header's bytes, so it assumes WriteXHeader was the first thing written.
  return text.substr(std::string("xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n").size());
}

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

TEST(XTextBuffer, HeaderReplacesTextAndEnables) {
  XTextBuffer buffer;
  EXPECT_FALSE(buffer.Enabled());
  buffer.AppendXText("stale");
  // Writing the header replaces the text appended before it rather than following it.
  buffer.WriteXHeader();
  EXPECT_TRUE(buffer.Enabled());
  EXPECT_EQ(std::string(buffer.GetXText()), "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n");
  // The length must match strlen, so the text holds no NUL before its end.
  EXPECT_EQ(buffer.GetXTextLength(), std::string(buffer.GetXText()).size());
}

// A buffer never given the header writes no template and leaves the caller's arrays alone, yet
// plain lines and appended text still go in.
TEST(XTextBuffer, DisabledBufferIgnoresTemplatesButTakesLines) {
  XTextBuffer buffer;
  D3DVECTOR v{1, 2, 3};
  MeshFace face{{0, 1, 2}};
  MappingCoord uv{0.25f, 0.75f};
  char name[] = "a#b";
  buffer.BeginXFrame("F");
  buffer.WriteFrameTransformMatrix(Identity());
  buffer.BeginXMesh("M");
  buffer.WriteVectorList(1, &v);
  buffer.WriteFaceList(1, &face);
  buffer.WriteMeshMaterialList(1, 1, 0, name);
  buffer.WriteXMaterial(name, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, "t.bmp");
  buffer.BeginMeshNormals();
  buffer.BeginMeshTextureCoords();
  buffer.WriteTextureCoords(1, &uv);
  buffer.EndXBlock();
  EXPECT_EQ(buffer.GetXTextLength(), 0u);
  // Neither was v negated nor the '#' replaced: these in-place edits happen only when the buffer
  // is enabled.
  EXPECT_FLOAT_EQ(uv.v, 0.75f);
  EXPECT_STREQ(name, "a#b");
  buffer.WriteXLine("line");
  buffer.AppendXText("more");
  EXPECT_EQ(std::string(buffer.GetXText()), "line\nmore");
}

TEST(XTextBuffer, IdentityMatrixIsSixLines) {
  auto buffer = EnabledBuffer();
  buffer->WriteFrameTransformMatrix(Identity());
  EXPECT_EQ(Body(*buffer),
            "FrameTransformMatrix {\n"
            "1.000000,0.000000,0.000000,0.000000,\n"
            "0.000000,1.000000,0.000000,0.000000,\n"
            "0.000000,0.000000,1.000000,0.000000,\n"
            "0.000000,0.000000,0.000000,1.000000;;\n"
            "}\n");
}

// Vertices are joined by ";," and the list ends ";;"; the face list starts with a blank line and
// writes each face as its corner count and then its indices.
TEST(XTextBuffer, TriangleMeshMatchesTheTemplate) {
  auto buffer = EnabledBuffer();
  D3DVECTOR vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  MeshFace face{{0, 2, 1}};
  buffer->BeginXMesh("Tri");
  buffer->WriteVectorList(3, vertices);
  buffer->WriteFaceList(1, &face);
  buffer->EndXBlock();
  EXPECT_EQ(Body(*buffer),
            "Mesh Tri {\n3;\n0.000000;0.000000;0.000000;,\n1.000000;0.000000;0.000000;,\n"
            "0.000000;1.000000;0.000000;;\n\n1;\n3;0,2,1;;\n}\n");
}

// Counts of zero or below write only the count line and read no entry, so nullptr is never
// touched; -2 comes out as "-2;".
TEST(XTextBuffer, ListsOfNothingWriteTheirCountOnly) {
  auto buffer = EnabledBuffer();
  buffer->WriteVectorList(0, nullptr);
  buffer->WriteVectorList(-2, nullptr);
  buffer->WriteFaceList(0, nullptr);
  EXPECT_EQ(Body(*buffer), "0;\n-2;\n\n0;\n");
}

// A face count of 3 gives one "0," line per face with the last closed by ";;"; zero faces write no
// index line. The material name's '#' become '_' in the caller's own array, and that rewritten
// name is the reference in braces.
TEST(XTextBuffer, MaterialListWritesOneIndexLinePerFace) {
  struct Case {
    int32_t faces;
    const char* expected;
  };
  const Case cases[] = {
      {0, "MeshMaterialList {\n1;\n0;\n{M_a_b}\n}\n"},
      {1, "MeshMaterialList {\n1;\n1;\n0;;\n{M_a_b}\n}\n"},
      {3, "MeshMaterialList {\n1;\n3;\n0,\n0,\n0;;\n{M_a_b}\n}\n"},
  };
  for (const Case& c : cases) {
    auto buffer = EnabledBuffer();
    char name[] = "M#a#b";
    buffer->WriteMeshMaterialList(1, c.faces, 0, name);
    EXPECT_EQ(Body(*buffer), c.expected) << c.faces << " faces";
    EXPECT_STREQ(name, "M_a_b");
  }
}

// An empty texture name still yields a TextureFilename block with an empty quoted string.
TEST(XTextBuffer, MaterialAlwaysCarriesTextureFileName) {
  auto buffer = EnabledBuffer();
  char name[] = "Wall#1";
  buffer->WriteXMaterial(name, 1, 0, 0, 1, 30, 1, 1, 1, 0, 0, 0, "wall.bmp");
  char plain[] = "Plain";
  buffer->WriteXMaterial(plain, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, "");
  EXPECT_STREQ(name, "Wall_1");
  EXPECT_EQ(Body(*buffer),
            "Material Wall_1 {\n1.000000,0.000000,0.000000,1.000000;;\n30.000000;\n1.000000,1.000000,1.000000;;\n"
            "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"wall.bmp\";\n}\n}\n"
            "Material Plain {\n0.500000,0.500000,0.500000,1.000000;;\n0.000000;\n0.000000,0.000000,0.000000;;\n"
            "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"\";\n}\n}\n");
}

// Each call negates v in the array it is given: 0.75 is written as -0.750000 and stored as -0.75,
// so the second call on coords[0] negates it back and writes 0.750000.
TEST(XTextBuffer, TextureCoordsNegateVInTheCallersArray) {
  auto buffer = EnabledBuffer();
  MappingCoord coords[2] = {{0.25f, 0.75f}, {1, -0.5f}};
  buffer->BeginMeshTextureCoords();
  buffer->WriteTextureCoords(2, coords);
  EXPECT_FLOAT_EQ(coords[0].v, -0.75f);
  buffer->WriteTextureCoords(1, coords);
  EXPECT_EQ(Body(*buffer),
            "MeshTextureCoords {\n2;\n0.250000;-0.750000;,\n1.000000;0.500000;;\n1;\n0.250000;0.750000;;\n");
}

// The expected text keeps the two spaces between the template name and the brace.
TEST(XTextBuffer, NormalsHeaderHoldsTwoBlanks) {
  auto buffer = EnabledBuffer();
  buffer->BeginMeshNormals();
  EXPECT_EQ(Body(*buffer), "MeshNormals  {\n");
}

// Blanks, braces, semicolons, commas, quotes, slashes and a byte above 0x7F each become '_', one
// per byte.
TEST(XTextBuffer, NamesCannotBreakTheSyntax) {
  auto buffer = EnabledBuffer();
  buffer->BeginXFrame("a b{c};d,\"e\"//f");
  buffer->BeginXMesh("m\xE9sh");
  EXPECT_EQ(Body(*buffer), "Frame a_b_c__d__e___f {\nMesh m_sh {\n");
}

// Values where printf's rounding, sign, width or spelling could differ.
const float kPrintfFloats[] = {0.0f, -0.0f, 1.0f, -12.5f, 1e-7f, -1e-7f, 4.9999995e-7f, 5e-7f, -5e-7f,
                               0.0078125f,  // 1/128: the sixth digit ties, rounded to even
                               0.0234375f, -0.0234375f, 0.0000005f, 1.0000005f, 2.5e-6f, 123456.789f,
                               16777216.0f, 1e30f, -3.4028235e38f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};

// Numbers come out as C's "%f" of the value widened to double and "%i".
TEST(XTextBuffer, NumbersAreWrittenAsPrintfWritesThem) {
  const int32_t integers[] = {0, 1, -1, 9, 10, 65535, -65536, INT32_MAX, INT32_MIN};
  auto buffer = EnabledBuffer();
  std::string expected;
  char piece[512];
  for (float value : kPrintfFloats) {
    D3DVECTOR v{value, -value, value * 0.5f};
    buffer->WriteVectorList(1, &v);
    // Each float is widened to double before %f, the form the buffer's output must equal.
    std::snprintf(piece, sizeof piece, "1;\n%f;%f;%f;;\n", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    expected += piece;
  }
  for (int32_t value : integers) {
    MeshFace face{{value, value, value}};
    buffer->WriteFaceList(1, &face);
    // Each face list opens with the blank line, then the count 1, then three corners.
    std::snprintf(piece, sizeof piece, "\n%i;\n3;%i,%i,%i;;\n", 1, value, value, value);
    expected += piece;
  }
  EXPECT_EQ(Body(*buffer), expected);
}

// The animation keys' numbers: "%d" and "%5.6f", whose width pads only
// "nan" and "inf".
TEST(XTextBuffer, KeyNumbersAreWrittenAsPrintfWritesThem) {
  const int32_t integers[] = {0, -1, 4, -32768, 32767, INT32_MAX, INT32_MIN};
  auto buffer = EnabledBuffer();
  std::string expected;
  char piece[512];
  for (float value : kPrintfFloats) {
    buffer->AppendXKeyFloat(value);
    buffer->AppendXText(",");
    std::snprintf(piece, sizeof piece, "%5.6f,", static_cast<double>(value));
    expected += piece;
  }
  for (int32_t value : integers) {
    buffer->AppendXInteger(value);
    buffer->AppendXText(";");
    std::snprintf(piece, sizeof piece, "%d;", value);
    expected += piece;
  }
  EXPECT_EQ(Body(*buffer), expected);
}

// An append that would pass the capacity sets Overflowed; the text kept stays below the capacity
// and still ends in a NUL at its length.
TEST(XTextBuffer, TextBeyondCapacityIsDroppedAndReported) {
  auto buffer = EnabledBuffer();
  std::string line(1 << 20, 'x');
  while (!buffer->Overflowed()) buffer->AppendXText(line.c_str());
  EXPECT_LT(buffer->GetXTextLength(), kXTextCapacity);
  EXPECT_EQ(std::string(buffer->GetXText()).size(), buffer->GetXTextLength());
}

// Near the end of the capacity a list keeps every piece that fits and
// drops the rest whole, as far from it, whatever room is left. A capacity
// that, like the conversion's, the doubling growth does not meet exactly.
TEST(XTextBuffer, ListsNearTheCapacityKeepWholePieces) {
  constexpr size_t kCapacity = 100003;
  D3DVECTOR vectors[2] = {{1, -2.5f, 3}, {-1e30f, 0, 7}};
  MeshFace faces[2] = {{{0, 1, 2}}, {{INT32_MIN, INT32_MAX, 5}}};
  auto writeLists = [&](XTextBuffer& buffer) {
    MappingCoord coords[2] = {{0.25f, 0.75f}, {1, -0.5f}};
    char name[] = "M";
    buffer.WriteVectorList(2, vectors);
    buffer.WriteFaceList(2, faces);
    buffer.WriteMeshMaterialList(1, 2, 0, name);
    buffer.WriteTextureCoords(2, coords);
  };
  // The lists written with ample room give the reference text that each tightly filled buffer must
  // match as a prefix.
  auto whole = EnabledBuffer();
  const size_t start = whole->GetXTextLength();
  writeLists(*whole);
  const std::string full(whole->GetXText() + start, whole->GetXTextLength() - start);
  ASSERT_FALSE(whole->Overflowed());

  const std::string filler(1 << 12, 'x');
  for (size_t room : {size_t{0}, size_t{1}, size_t{9}, size_t{30}, size_t{100}, size_t{149}, size_t{150},
                      full.size() - 1, full.size(), full.size() + 200}) {
    auto buffer = EnabledBuffer(kCapacity);
    // filled leaves room bytes plus one for the closing NUL; with room 0 filled is 100002.
    const size_t filled = kCapacity - 1 - room;
    while (buffer->GetXTextLength() + filler.size() <= filled) buffer->AppendXText(filler.c_str());
    buffer->AppendXText(filler.substr(0, filled - buffer->GetXTextLength()).c_str());
    ASSERT_EQ(buffer->GetXTextLength(), filled);
    writeLists(*buffer);
    const std::string written(buffer->GetXText() + filled, buffer->GetXTextLength() - filled);
    // Overflow is reported exactly when the lists need more than the room left.
    EXPECT_EQ(buffer->Overflowed(), full.size() > room) << room << " bytes of room";
    EXPECT_LE(written.size(), room);
    // The kept text must be a prefix of the reference text.
    EXPECT_EQ(full.compare(0, written.size(), written), 0) << room << " bytes of room";
    if (!buffer->Overflowed()) {
      EXPECT_EQ(written, full);
    }
    EXPECT_EQ(buffer->GetXText()[buffer->GetXTextLength()], '\0');
  }
}

// Only what follows the last backslash, slash or colon is kept; a ".." left over becomes empty,
// and quotes and line breaks become '_'.
TEST(TextureFileName, KeepsOnlyTheLastPathComponent) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"wall.bmp", "wall.bmp"},
      {"..\\..\\system\\evil.bmp", "evil.bmp"},
      {"/etc/passwd", "passwd"},
      {"C:tex.bmp", "tex.bmp"},
      {"..", ""},
      {"dir\\..", ""},
      {"my \"tex\".bmp", "my _tex_.bmp"},
      {"line\nbreak.bmp", "line_break.bmp"},
  };
  for (const Case& c : cases) {
    char out[256];
    MakeTextureFileName(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

}  // namespace
