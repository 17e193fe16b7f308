// The Direct3D and D3DX operations of the platform layer, with the results
// the converters rely on.
#include <gtest/gtest.h>

#include <scratch_folder.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <d3dx9.h>
#include <platform_d3d.h>

namespace {

TEST(Direct3D, FvfVertexSizes) {
  struct Case {
    DWORD fvf;
    UINT size;
  };
  for (Case c : {Case{0x002, 12}, Case{0x004, 16}, Case{0x112, 32}, Case{0x152, 36}, Case{0x30102, 16},
                 Case{0x1C2, 28}, Case{0x10102, 24}, Case{0x20102, 28}, Case{0x242, 32}, Case{0x0, 0},
                 Case{0x006, 16}, Case{0x008, 20}, Case{0x00A, 24}, Case{0x00C, 28}, Case{0x00E, 32},
                 Case{0x016, 28}, Case{0x4002, 16}}) {
    EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
    if (c.size == 0) continue;
    // A mesh made from the code lays its vertices out in that many bytes.
    ID3DXMesh* mesh = nullptr;
    ASSERT_TRUE(SUCCEEDED(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, c.fvf, platform::SharedDirect3DDevice(), &mesh)))
        << std::hex << c.fvf;
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), c.size) << std::hex << c.fvf;
    // The mesh is released before the next case, so each round makes and frees exactly one mesh.
    mesh->Release();
  }
}

// With format 0x112, 5 faces and 7 vertices give a vertex buffer of 7 x 32 = 224 bytes. The mesh
// is made without D3DXMESH_32BIT, so its indices are 16-bit and the index buffer is 5 x 3 x 2 = 30
// bytes.
TEST(Direct3D, MeshesHaveBuffersOfTheirSizes) {
  IDirect3DDevice9* device = platform::SharedDirect3DDevice();
  ID3DXMesh* mesh = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3DXCreateMeshFVF(5, 7, D3DXMESH_MANAGED, 0x112, device, &mesh)));
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
  EXPECT_EQ(mesh->GetFVF(), 0x112u);
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_TRUE(SUCCEEDED(mesh->GetVertexBuffer(&vertices)));
  ASSERT_TRUE(SUCCEEDED(mesh->GetIndexBuffer(&indices)));
  D3DVERTEXBUFFER_DESC vd;
  D3DINDEXBUFFER_DESC id;
  vertices->GetDesc(&vd);
  indices->GetDesc(&id);
  EXPECT_EQ(vd.Size, 7u * 32);
  EXPECT_EQ(id.Size, 5u * 3 * 2);
  EXPECT_EQ(id.Format, D3DFMT_INDEX16);
  // GetVertexBuffer and GetIndexBuffer each hand out a reference of their own, released here apart
  // from the mesh's.
  vertices->Release();
  indices->Release();
  mesh->Release();

  // A float3 position at offset 0 and a float2 texture coordinate at offset 12 give 12 + 8 = 20
  // bytes per vertex. A mesh built from a declaration rather than a format code reports an FVF of
  // 0.
  D3DVERTEXELEMENT9 declaration[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                     D3DDECL_END()};
  ASSERT_TRUE(SUCCEEDED(D3DXCreateMesh(1, 3, D3DXMESH_MANAGED, declaration, device, &mesh)));
  EXPECT_EQ(mesh->GetFVF(), 0u);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 20u);
  D3DVERTEXELEMENT9 back[MAX_FVF_DECL_SIZE];
  // GetDeclaration fills up to MAX_FVF_DECL_SIZE elements. The third element read back is the end
  // marker, whose stream is 0xFF.
  ASSERT_TRUE(SUCCEEDED(mesh->GetDeclaration(back)));
  EXPECT_EQ(back[1].Offset, 12);
  EXPECT_EQ(back[2].Stream, 0xFF);
  mesh->Release();

  // mesh still holds the pointer released above, so the null check shows that a failed create
  // writes null to its out parameter. No device, zero faces, and 70000 vertices, more than 16-bit
  // indices reach, all fail.
  EXPECT_TRUE(FAILED(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, 0x112, nullptr, &mesh)));
  EXPECT_EQ(mesh, nullptr);
  EXPECT_TRUE(FAILED(D3DXCreateMeshFVF(0, 3, D3DXMESH_MANAGED, 0x112, device, &mesh)));
  EXPECT_TRUE(FAILED(D3DXCreateMeshFVF(1, 70000, D3DXMESH_MANAGED, 0x112, device, &mesh)));
}

// Each case turns a unit vector a quarter turn: about X, +y lands on +z; about Y, +z lands on +x;
// about Z, +x lands on +y, each within 1e-6.
TEST(Direct3D, RotationsTurnTheWayTheConvertersExpect) {
  const float quarter = 3.14159265f / 2;
  struct Case {
    D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
    D3DXVECTOR3 from, to;
  };
  for (Case c : {Case{D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}}, Case{D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
                 Case{D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}}}) {
    D3DXMATRIX m;
    c.rotate(&m, quarter);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &c.from, &m);
    EXPECT_NEAR(out.x, c.to.x, 1e-6f);
    EXPECT_NEAR(out.y, c.to.y, 1e-6f);
    EXPECT_NEAR(out.z, c.to.z, 1e-6f);
  }
  // A x B applies A first: scale then move.
  D3DXMATRIX scale, move, both;
  D3DXMatrixScaling(&scale, 2, 3, 4);
  D3DXMatrixTranslation(&move, 1, 1, 1);
  D3DXMatrixMultiply(&both, &scale, &move);
  // (1, 1, 1) scaled by (2, 3, 4) is (2, 3, 4), and moving it by (1, 1, 1) gives (3, 4, 5). The
  // other order would give (4, 6, 8).
  D3DXVECTOR3 point(1, 1, 1), out;
  D3DXVec3TransformCoord(&out, &point, &both);
  EXPECT_EQ(out.x, 3.0f);
  EXPECT_EQ(out.y, 4.0f);
  EXPECT_EQ(out.z, 5.0f);
  EXPECT_EQ(move._41, 1.0f);  // translation in the fourth row
  D3DXMatrixMultiply(&both, &both, &both);  // the result may alias an operand
  // Squaring scale-then-move keeps the x scale squared: _11 = 2 x 2 = 4.
  EXPECT_EQ(both._11, 4.0f);
}

TEST(Direct3D, Quaternions) {
  D3DXVECTOR3 axis(0, 0, 2);  // normalised first
  D3DXQUATERNION q;
  // A half turn about z gives (0, 0, sin(pi/2), cos(pi/2)) = (0, 0, 1, 0). An axis of length 2
  // left unnormalised would double z.
  D3DXQuaternionRotationAxis(&q, &axis, 3.14159265f);
  EXPECT_NEAR(q.z, 1.0f, 1e-6f);
  EXPECT_NEAR(q.w, 0.0f, 1e-6f);
  EXPECT_EQ(q.x, 0.0f);

  // The product as the 3DS reader writes it out, with a = (x1, y1, z1, w1)
  // and b = (x2, y2, z2, w2).
  D3DXQUATERNION a{0.1f, 0.2f, 0.3f, 0.9f}, b{-0.4f, 0.5f, 0.6f, 0.2f}, p;
  D3DXQuaternionMultiply(&p, &a, &b);
  // For these values a and b have a non-zero cross product, so swapping the arguments would change
  // x, y and z by far more than EXPECT_FLOAT_EQ allows. The checks therefore pin down the order of
  // the factors.
  EXPECT_FLOAT_EQ(p.x, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y);
  EXPECT_FLOAT_EQ(p.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x);
  EXPECT_FLOAT_EQ(p.z, b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w);
  EXPECT_FLOAT_EQ(p.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}

// Reads the four bytes at offset at as a uint32_t in host byte order. The memcpy avoids an
// unaligned read; the caller keeps at + 4 within the vector.
uint32_t Dword(const std::vector<unsigned char>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(Direct3D, TexturesSaveLevelZeroAsA32BitBmp) {
  IDirect3DTexture9* texture = nullptr;
  // D3DX_DEFAULT for the level count asks for the full chain down to 1x1.
  ASSERT_TRUE(SUCCEEDED(D3DXCreateTexture(platform::SharedDirect3DDevice(), 4, 2, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &texture)));
  EXPECT_EQ(texture->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
  D3DSURFACE_DESC desc;
  ASSERT_TRUE(SUCCEEDED(texture->GetLevelDesc(2, &desc)));
  EXPECT_EQ(desc.Width, 1u);
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)));
  // 4 texels of 4 bytes give a 16-byte row.
  EXPECT_EQ(locked.Pitch, 16);
  auto* texels = static_cast<uint32_t*>(locked.pBits);
  // Texel i gets alpha 0x10 x i in its top byte and 0x00112233 + i below it, so all eight texels
  // and their alphas differ; texel 3, for example, is 0x30112236.
  for (uint32_t i = 0; i < 8; ++i) texels[i] = ((0x10u * i) << 24 | (0x00112233u + i));  // A8R8G8B8
  // While level 0 is held, a second lock of it must fail.
  EXPECT_TRUE(FAILED(texture->LockRect(0, &locked, nullptr, 0))) << "locked twice";
  texture->UnlockRect(0);

  std::string path = std::string(ORVEK_BIN_DIR) + "/direct3d-test.bmp";
  std::string windowsStyle = path;
  // The save is given the path with backslashes, while the reads below use the forward-slash form.
  // The save must therefore reach the same file through either separator.
  for (char& c : windowsStyle) c = c == '/' ? '\\' : c;
  // A longer file of that name from an earlier conversion is replaced whole.
  FILE* earlier = std::fopen(path.c_str(), "wb");
  ASSERT_NE(earlier, nullptr);
  // 4096 bytes is far more than the 154 the texture's file takes, so any tail left over would fail
  // the size check.
  std::vector<char> stale(4096, 'x');
  ASSERT_EQ(std::fwrite(stale.data(), 1, stale.size(), earlier), stale.size());
  std::fclose(earlier);
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(windowsStyle.c_str(), D3DXIFF_BMP, texture, nullptr)));
  texture->Release();

  std::vector<unsigned char> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  std::filesystem::remove(path);

  // A 14-byte file header, a 108-byte info header and 8 texels of 4 bytes make 154 bytes.
  ASSERT_EQ(bytes.size(), 14u + 108 + 32);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // The size field at offset 2 must equal the number of bytes actually read.
  EXPECT_EQ(Dword(bytes, 2), bytes.size());
  // The pixel data offset is read from offset 10 rather than assumed.
  uint32_t pixels = Dword(bytes, 10);
  EXPECT_EQ(Dword(bytes, 18), 4u);  // width
  EXPECT_EQ(Dword(bytes, 22), 2u);  // height, rows bottom up
  EXPECT_EQ(bytes[28], 32);         // bits per pixel
  EXPECT_EQ(Dword(bytes, 54 + 12), 0xFF000000u);  // alpha mask
  // The bottom row (texels 4 to 7) comes first; every byte, alpha included, kept.
  for (uint32_t i = 0; i < 8; ++i) {
    // Texel i sits at file position (i + 4) % 8. Texel 5, in the texture's bottom row, is at
    // position 1, and texel 1 is at position 5.
    uint32_t texel = Dword(bytes, pixels + 4 * ((i + 4) % 8));
    EXPECT_EQ(texel, ((0x10u * i) << 24 | (0x00112233u + i))) << i;
  }
}

// Returns the whole file, or an empty vector when it cannot be opened, so a missing file never
// equals non-empty expected bytes.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

// Makes a single-level A8R8G8B8 texture in the managed pool on the shared device. A failed create
// counts as a test failure and returns null, which each caller asserts against.
IDirect3DTexture9* MakeTexture(UINT width, UINT height) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_TRUE(SUCCEEDED(D3DXCreateTexture(platform::SharedDirect3DDevice(), width, height, 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &texture)));
  return texture;
}

// Texels of a released texture serve the next one; a level reads as zeros
// until it is filled, whether its memory is new or was another's, and
// whether it was ever locked or not.
TEST(Direct3D, NewTexturesReadAsZerosAfterOthersWereFilledAndReleased) {
  IDirect3DTexture9* filled = MakeTexture(16, 16);
  ASSERT_NE(filled, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(filled->LockRect(0, &locked, nullptr, 0)));
  // Every byte of the 16x16 level becomes 0xAB, so a later texture given this memory without
  // clearing would show non-zero bytes.
  std::memset(locked.pBits, 0xAB, 16 * 16 * 4);
  filled->UnlockRect(0);
  filled->Release();

  // The rounds make one texture smaller than the released one and then one of the same size. Each
  // must read all zero, is then filled with 0xCD and released, so the 16x16 round also follows a
  // filled 8x8.
  for (UINT side : {8u, 16u}) {
    IDirect3DTexture9* texture = MakeTexture(side, side);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)));
    const auto* texels = static_cast<const unsigned char*>(locked.pBits);
    for (UINT i = 0; i < side * side * 4; ++i) ASSERT_EQ(texels[i], 0) << side << ", byte " << i;
    std::memset(locked.pBits, 0xCD, side * side * 4);
    texture->UnlockRect(0);
    texture->Release();
  }

  // This texture is never locked. Its 4 x 4 texels of 4 bytes give 64 pixel bytes after the 122
  // header bytes, all of which must be zero.
  IDirect3DTexture9* unlocked = MakeTexture(4, 4);
  ASSERT_NE(unlocked, nullptr);
  const std::string path = std::string(ORVEK_BIN_DIR) + "/direct3d-unlocked.bmp";
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, unlocked, nullptr)));
  unlocked->Release();
  const std::vector<unsigned char> bytes = ReadFile(path);
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 14u + 108 + 64);
  for (size_t i = 14 + 108; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// More rows than one write takes: the file still holds every row, bottom
// row first.
TEST(Direct3D, TallTexturesSaveEveryRowBottomUp) {
  const UINT width = 3, height = 2500;
  IDirect3DTexture9* texture = MakeTexture(width, height);
  ASSERT_NE(texture, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)));
  for (UINT row = 0; row < height; ++row) {
    // Rows are addressed through Pitch, not through width x 4.
    auto* texels = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(locked.pBits) + row * locked.Pitch);
    // Each texel holds its row shifted up 8 bits and its column below; row 2, texel 1 is 0x201, so
    // a misplaced row or texel shows in the value.
    for (UINT i = 0; i < width; ++i) texels[i] = row << 8 | i;
  }
  texture->UnlockRect(0);
  const std::string path = std::string(ORVEK_BIN_DIR) + "/direct3d-tall.bmp";
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
  texture->Release();
  const std::vector<unsigned char> bytes = ReadFile(path);
  std::filesystem::remove(path);
  // 3 texels of 4 bytes make each stored row 12 bytes, and this size check allows no padding
  // between rows.
  ASSERT_EQ(bytes.size(), 14u + 108 + width * height * 4);
  EXPECT_EQ(Dword(bytes, 2), bytes.size());
  for (UINT stored = 0; stored < height; ++stored) {
    // File row 0 holds texture row 2499, and file row 2499 holds texture row 0.
    const UINT row = height - 1 - stored;
    for (UINT i = 0; i < width; ++i) {
      ASSERT_EQ(Dword(bytes, 14 + 108 + 4 * (stored * width + i)), row << 8 | i) << "row " << row << ", texel " << i;
    }
  }
}

// Saving over an older file of the same name, differing in any byte, header
// or texels, or in length, leaves exactly the texture's bytes.
TEST(Direct3D, SavedFilesDifferingInAnyByteAreWrittenAgain) {
  const UINT width = 40, height = 300;  // more bytes than one read of the check
  IDirect3DTexture9* texture = MakeTexture(width, height);
  ASSERT_NE(texture, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_TRUE(SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)));
  // The constant is odd, so i times it, wrapping in 32 bits, differs for every i and no two texels
  // are equal.
  for (UINT i = 0; i < width * height; ++i) static_cast<uint32_t*>(locked.pBits)[i] = i * 2654435761u;
  texture->UnlockRect(0);
  const std::string path = std::string(ORVEK_BIN_DIR) + "/direct3d-again.bmp";
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
  const std::vector<unsigned char> expected = ReadFile(path);
  ASSERT_EQ(expected.size(), 14u + 108 + width * height * 4);

  // The changed bytes are the first byte of the file, one inside the info header, the first pixel
  // byte, the middle byte and the last byte. XOR with 0x5A always changes the byte.
  const size_t changedBytes[] = {0, 30, 14 + 108, expected.size() / 2, expected.size() - 1};
  for (size_t at : changedBytes) {
    std::vector<unsigned char> changed = expected;
    changed[at] ^= 0x5A;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), file), changed.size());
    std::fclose(file);
    ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
    EXPECT_EQ(ReadFile(path), expected) << "byte " << at << " changed";
  }
  // One file is a byte short and one is a byte long, padded with zero; after the save both must
  // hold exactly the expected length.
  for (size_t length : {expected.size() - 1, expected.size() + 1}) {
    std::vector<unsigned char> other = expected;
    other.resize(length, 0);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(other.data(), 1, other.size(), file), other.size());
    std::fclose(file);
    ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
    EXPECT_EQ(ReadFile(path), expected) << length << " bytes before";
  }
  // Saving over a file that already holds exactly these bytes must leave them as they are.
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
  EXPECT_EQ(ReadFile(path), expected) << "saved over its own bytes";
  texture->Release();
  std::filesystem::remove(path);
}

// A save over an existing file rewrites that file, as Windows opens it for
// CREATE_ALWAYS: a hard link to it sees the new bytes, and a symbolic link
// stays a link, its target rewritten.
TEST(Direct3D, SavingOverAFileRewritesItAndKeepsLinks) {
  IDirect3DTexture9* texture = MakeTexture(8, 8);
  ASSERT_NE(texture, nullptr);
  namespace fs = std::filesystem;
  const ScratchFolder scratch("direct3d-links");
  const fs::path& folder = scratch.Folder();
  const fs::path target = folder / "target.bmp", hard = folder / "hard.bmp", soft = folder / "soft.bmp";
  ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(target.c_str(), D3DXIFF_BMP, texture, nullptr)));
  const std::vector<unsigned char> expected = ReadFile(target.string());
  // Each round saves through the target's own name, then the hard link, then the symbolic link.
  // Beforehand it resets the target to 1000 bytes of 'o' and makes both links anew.
  for (const fs::path& saved : {target, hard, soft}) {
    fs::remove(hard);
    fs::remove(soft);
    {
      std::FILE* file = std::fopen(target.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      const std::string older(1000, 'o');  // longer than the texture's file
      std::fputs(older.c_str(), file);
      std::fclose(file);
    }
    fs::create_hard_link(target, hard);
    // The link holds a relative name, so it resolves within the scratch folder.
    fs::create_symlink("target.bmp", soft);
    struct stat before;
    // Comparing the inode before and after tells a rewrite of the same file from a new file put in
    // its place.
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    ASSERT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(saved.c_str(), D3DXIFF_BMP, texture, nullptr))) << saved;
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << saved << ": the same file";
    EXPECT_TRUE(fs::is_symlink(soft)) << saved;
    // Equal bytes also show that the 1000 older bytes were cut to the texture file's length.
    EXPECT_EQ(ReadFile(target.string()), expected) << saved;
    EXPECT_EQ(ReadFile(hard.string()), expected) << saved;
  }
  texture->Release();
}

// Only a regular file is saved over: a pipe of the texture's name is left as
// it is and the save fails at once instead of waiting for a reader.
TEST(Direct3D, SavingOverAPipeFailsWithoutWaiting) {
  IDirect3DTexture9* texture = MakeTexture(4, 4);
  ASSERT_NE(texture, nullptr);
  const std::string path = std::string(ORVEK_BIN_DIR) + "/direct3d-pipe.bmp";
  // Clears anything left at this path so mkfifo can create the pipe.
  std::filesystem::remove(path);
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  // Opening a FIFO for writing blocks until a reader opens it, unless it is opened non-blocking.
  // Here the save must fail at once instead.
  EXPECT_TRUE(FAILED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, texture, nullptr)));
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  std::filesystem::remove(path);
  texture->Release();
}

TEST(Direct3D, NormalsNeedAPositionAndANormal) {
  ID3DXMesh* mesh = nullptr;
  // With format 0x102, D3DXComputeNormals must fail, and it must also fail on a null mesh.
  ASSERT_TRUE(SUCCEEDED(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, 0x102, platform::SharedDirect3DDevice(), &mesh)));
  EXPECT_TRUE(FAILED(D3DXComputeNormals(mesh, nullptr)));
  mesh->Release();
  EXPECT_TRUE(FAILED(D3DXComputeNormals(nullptr, nullptr)));
}

}  // namespace
