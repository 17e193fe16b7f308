// FIND FREE for the fifteen kinds of runtime resources, and the switch of
// the random search start.
#include <cstdint>

#include <host/core_data.h>
#include <host/export.h>

#include "resource_search.h"
#include "runtime_libraries.h"

// Each export makes one call to FindFreeResource, passing its kind's highest number and its kind's
// exists binding; the search itself belongs to FindFreeResource.
ORVEK_EXPORT int32_t FindFreeAnimation();
ORVEK_EXPORT int32_t FindFreeBitmap();
ORVEK_EXPORT int32_t FindFreeDLL();
ORVEK_EXPORT int32_t FindFreeFile();
ORVEK_EXPORT int32_t FindFreeImage();
ORVEK_EXPORT int32_t FindFreeLight();
ORVEK_EXPORT int32_t FindFreeMatrix();
ORVEK_EXPORT int32_t FindFreeMemblock();
ORVEK_EXPORT int32_t FindFreeMesh();
ORVEK_EXPORT int32_t FindFreeMusic();
ORVEK_EXPORT int32_t FindFreeObject();
ORVEK_EXPORT int32_t FindFreeParticles();
ORVEK_EXPORT int32_t FindFreeSound();
ORVEK_EXPORT int32_t FindFreeSprite();
ORVEK_EXPORT int32_t FindFreeTerrain();
// A BASIC program toggles the random search start for all fifteen kinds with this one call, since
// it takes no kind.
ORVEK_EXPORT void SetResourceRandom(int32_t onOffFlag);

namespace {

// Highest number of each kind; the lowest is always 1. DLL numbers end at
// 255 and light numbers at 7, not at 256 and 8.
constexpr int32_t kAnimationBound = 32;
// Bitmaps, music and sounds end at 65536. Images, matrices, meshes, objects, particles and sprites
// end at 131072.
constexpr int32_t kBitmapBound = 65536;
constexpr int32_t kDLLBound = 255;
constexpr int32_t kFileBound = 64;
constexpr int32_t kImageBound = 131072;
constexpr int32_t kLightBound = 7;
constexpr int32_t kMatrixBound = 131072;
// Memblocks end at 256, unlike DLLs, which end at 255.
constexpr int32_t kMemblockBound = 256;
constexpr int32_t kMeshBound = 131072;
constexpr int32_t kMusicBound = 65536;
constexpr int32_t kObjectBound = 131072;
constexpr int32_t kParticlesBound = 131072;
constexpr int32_t kSoundBound = 65536;
constexpr int32_t kSpriteBound = 131072;
// Terrains end at 1024, and animations at 32.
constexpr int32_t kTerrainBound = 1024;

// One binding per kind, each with its own lookup, also where kinds share an
// export name in different modules.
HostModuleSource Field(size_t offset) { return HostModuleSource::FromCoreField(offset); }
HostModuleSource Library(const HostLibrary& library) { return HostModuleSource::FromLibrary(library); }

ExistsBinding g_animationExists(Field(core_data::kAnimationModule), "?AnimationExist@@YAHH@Z");
ExistsBinding g_bitmapExists(Field(core_data::kBitmapModule), "?BitmapExist@@YAHH@Z");
ExistsBinding g_dllExists(Field(core_data::kDLLModule), "?DLLExist@@YAHH@Z");
// The file kind is checked through the export named here, not through one whose name follows the
// others' pattern of Exist or GetExist.
ExistsBinding g_fileExists(Field(core_data::kFileModule), "?FileOpen@@YAHH@Z");
ExistsBinding g_imageExists(Field(core_data::kImageModule), "?GetExistEx@@YAHH@Z");
ExistsBinding g_lightExists(Library(LightLibrary), "?GetExistEx@@YAHH@Z");
ExistsBinding g_matrixExists(Library(MatrixLibrary), "?GetExistEx@@YAHH@Z");
ExistsBinding g_memblockExists(Field(core_data::kMemblockModule), "?MemblockExist@@YAHH@Z");
// Meshes and objects read the same core-data field but bind different exports, so two bindings
// look up the one module.
ExistsBinding g_meshExists(Field(core_data::kObjectModule), "?GetMeshExist@@YAHH@Z");
ExistsBinding g_musicExists(Field(core_data::kMusicModule), "?GetMusicExist@@YAHH@Z");
// Objects, particles, sprites and terrains bind the same export name through four different
// fields, so each can resolve to a different function.
ExistsBinding g_objectExists(Field(core_data::kObjectModule), "?GetExist@@YAHH@Z");
ExistsBinding g_particlesExists(Field(core_data::kParticlesModule), "?GetExist@@YAHH@Z");
ExistsBinding g_soundExists(Field(core_data::kSoundModule), "?GetSoundExist@@YAHH@Z");
ExistsBinding g_spriteExists(Field(core_data::kSpriteModule), "?GetExist@@YAHH@Z");
ExistsBinding g_terrainExists(Field(core_data::kTerrainModule), "?GetExist@@YAHH@Z");

}  // namespace

// Animations are searched in 1..32.
int32_t FindFreeAnimation() { return FindFreeResource(kAnimationBound, g_animationExists); }
int32_t FindFreeBitmap() { return FindFreeResource(kBitmapBound, g_bitmapExists); }
// DLLs are searched in 1..255.
int32_t FindFreeDLL() { return FindFreeResource(kDLLBound, g_dllExists); }
int32_t FindFreeFile() { return FindFreeResource(kFileBound, g_fileExists); }
int32_t FindFreeImage() { return FindFreeResource(kImageBound, g_imageExists); }
// Lights are searched in 1..7.
int32_t FindFreeLight() { return FindFreeResource(kLightBound, g_lightExists); }
int32_t FindFreeMatrix() { return FindFreeResource(kMatrixBound, g_matrixExists); }
int32_t FindFreeMemblock() { return FindFreeResource(kMemblockBound, g_memblockExists); }
int32_t FindFreeMesh() { return FindFreeResource(kMeshBound, g_meshExists); }
int32_t FindFreeMusic() { return FindFreeResource(kMusicBound, g_musicExists); }
int32_t FindFreeObject() { return FindFreeResource(kObjectBound, g_objectExists); }
int32_t FindFreeParticles() { return FindFreeResource(kParticlesBound, g_particlesExists); }
int32_t FindFreeSound() { return FindFreeResource(kSoundBound, g_soundExists); }
int32_t FindFreeSprite() { return FindFreeResource(kSpriteBound, g_spriteExists); }
int32_t FindFreeTerrain() { return FindFreeResource(kTerrainBound, g_terrainExists); }

// Any nonzero flag turns the random start on, and only 0 turns it off. The one variable is set for
// every kind at once.
void SetResourceRandom(int32_t onOffFlag) { ResourceSearchRandom = onOffFlag != 0; }
