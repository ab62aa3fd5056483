// Particles drawn as instanced quads from 24-byte records, the batch that draws equal indexed draws
// as one instanced draw, and the bone matrices of vertex-shader skinning.
#include <algorithm>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace {

constexpr uint32_t PARTICLE_STRIDE = 24;
constexpr uint32_t PARTICLES_PER_DRAW = USER_VERTEX_BYTES / PARTICLE_STRIDE; // 10922
constexpr uint32_t TRIANGLE_LIST = 4;
constexpr uint32_t BONE_SLOT = 9;
constexpr uint32_t PARTICLE_CONSTANT_SLOT = 10;
constexpr uint32_t INSTANCE_SLOT = 12;

// The per-object part of the fixed-function block: what each instance carries.
const uint8_t* Block_Bytes(const FixedFunctionConstants& block) { return reinterpret_cast<const uint8_t*>(&block); }
uint8_t* Block_Bytes(FixedFunctionConstants& block) { return reinterpret_cast<uint8_t*>(&block); }

} // namespace

// ---- particle resources ----

bool RenderCore::Ensure_Particle_Resources()
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  if (p.particlesFailed || s.device == nullptr) return false;
  if (p.particleShader.shader != nullptr && p.particleLayout && p.particleConstants && p.particleTables) return true;
  Release_Particle_Resources();

  bool ok = false;
  uint32_t length = 0;
  std::unique_ptr<char[]> source = Load_Shader_Source("particles.vs.hlsl", &length);
  GpuBlob* code = nullptr;
  if (source && Compile_Cached_Shader(source.get(), length, "particles.vs.hlsl", nullptr, "vs_4_0", &code) >= 0 &&
      code != nullptr) {
    p.particleShader.code = code;
    GpuVertexShader* shader = nullptr;
    if (SUCCEEDED(s.device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader))) {
      p.particleShader.shader = shader;
    }
  }
  if (p.particleShader.shader != nullptr) {
    const GPU_INPUT_ELEMENT_DESC elements[3] = {{"POSITION", 0, 2, 0, 0, 1, 1},
                                                {"COLOR", 0, 28, 0, 16, 1, 1},
                                                {"TEXCOORD", 0, 30, 0, 20, 1, 1}};
    ok = SUCCEEDED(s.device->CreateInputLayout(elements, 3, code->GetBufferPointer(), code->GetBufferSize(),
                                               p.particleLayout.Put())) &&
         p.particleLayout;
  }
  auto make_constants = [&](uint32_t size, GpuRef<GpuBuffer>* out) {
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    return SUCCEEDED(s.device->CreateBuffer(&desc, nullptr, out->Put())) && *out;
  };
  ok = ok && make_constants(sizeof p.constants, &p.particleConstants) &&
       make_constants(PARTICLE_TABLE_BYTES, &p.particleTables);
  if (!ok) {
    Release_Particle_Resources();
    p.particlesFailed = true;
    logFormat(LogCategory::Client, LogLevel::Warn,
              "particle draws switched off until restart: particles.vs.hlsl (vs_4_0) or its buffers failed");
    return false;
  }
  // The first draw uploads its constants.
  std::memset(p.constants, 0xFF, sizeof p.constants);
  p.tablesDirty = true;
  return true;
}

void RenderCore::Release_Particle_Resources()
{
  ParticleInstancingState& p = state->particles;
  if (p.particleShader.shader != nullptr) p.particleShader.shader->Release();
  if (p.particleShader.code != nullptr) p.particleShader.code->Release();
  p.particleShader = CoreVertexShader{};
  p.particleLayout.Reset();
  p.particleConstants.Reset();
  p.particleTables.Reset();
}

// The device release: particle, bone and instancing objects go, the batch is emptied and instancing
// may be tried again on the next device.
void RenderCore::Release_Particles_And_Instancing()
{
  ParticleInstancingState& p = state->particles;
  Release_Particle_Resources();
  p.boneBuffer.Reset();
  p.boneCount = 0;
  p.bonesDirty = false;
  p.instanceIds.Reset();
  p.batch.count = 0;
  p.instancing = false;
  p.instancingFailed = false;
  p.uploadedCount = 0;
}

bool RenderCore::Prepare_Particle_Draw(const ParticleDrawData& parameters)
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  if (s.context == nullptr || !Create_Frame_Resources() || !Ensure_Particle_Resources()) return false;
  if (p.tablesDirty) {
    if (!Write_Constants(p.particleTables.Get(), p.tables, PARTICLE_TABLE_BYTES, "particles")) return false;
    p.tablesDirty = false;
  }
  const EffectSettings& settings = Effects();
  const bool lighting =
      parameters.lighting != 0 && (settings.flags & EFFECT_PARTICLE_LIGHT) != 0 && settings.particleLight > 0.0f;
  const bool ground = parameters.soft != 0 && (settings.flags & EFFECT_PARTICLE_GROUND) != 0;
  // The terrain light block arrives with the terrain passes; until then it is never available.
  const bool terrainLight = false && (lighting || ground);

  float constants[PARTICLE_CONSTANT_FLOATS] = {};
  constants[0] = parameters.soft != 0 ? 1.0f : 0.0f;
  constants[1] = lighting ? 1.0f : 0.0f;
  constants[2] = ground && terrainLight ? 1.0f : 0.0f;
  constants[3] = lighting && terrainLight ? 1.0f : 0.0f;
  std::memcpy(&constants[4], parameters.values, sizeof parameters.values);
  if (p.tintSet) {
    std::copy(p.tint, p.tint + 3, &constants[12]);
  } else {
    constants[12] = constants[13] = constants[14] = 1.0f;
  }
  constants[15] = settings.particleLight;
  if (std::memcmp(constants, p.constants, sizeof constants) != 0) {
    std::memcpy(p.constants, constants, sizeof constants);
    if (!Write_Constants(p.particleConstants.Get(), p.constants, sizeof p.constants, "particles")) {
      std::memset(p.constants, 0xFF, sizeof p.constants);
      return false;
    }
  }
  GpuBuffer* buffers[2] = {p.particleConstants.Get(), p.particleTables.Get()};
  Call().VSSetConstantBuffers(PARTICLE_CONSTANT_SLOT, 2, buffers);

  p.particleDraw = true;
  p.particleTerrainLight = terrainLight;
  const bool prepared = Prepare_Draw(TRIANGLE_LIST);
  p.particleDraw = false;
  p.particleTerrainLight = false;
  s.draw.Forget_Shader_Bindings();
  return prepared;
}

bool RenderCore::Upload_Dynamic_Vertices(const void* data, uint32_t bytes, const char* traceName, uint32_t* offset)
{
  DrawState& d = state->draw;
  if (bytes > USER_VERTEX_BYTES || !d.userVertices) return false;
  uint32_t position = (d.userVertexFill + 15) / 16 * 16;
  uint32_t mapType = D3D11_MAP_WRITE_NO_OVERWRITE;
  if (position + bytes > USER_VERTEX_BYTES) {
    Retain_Shadow_Ring(); // casters still drawing from the ranges about to be overwritten
    position = 0;
    mapType = D3D11_MAP_WRITE_DISCARD;
  }
  GpuBuffer* buffer = d.userVertices.Get();
  GPU_MAPPED_SUBRESOURCE mapped = {};
  if (FAILED(Call().Map(buffer, 0, mapType, 0, &mapped)) || mapped.pData == nullptr) return false;
  std::memcpy(static_cast<uint8_t*>(mapped.pData) + position, data, bytes);
  UploadTrace::Record_Upload(traceName, buffer, position, data, bytes, false);
  Call().Unmap(buffer, 0);
  d.userVertexFill = position + bytes;
  *offset = position;
  return true;
}

void RenderCore::Draw_Particle_Instances(uint32_t offset, uint32_t count, uint32_t first)
{
  RenderCoreState& s = *state;
  GpuBuffer* buffer = s.draw.userVertices.Get();
  const uint32_t stride = PARTICLE_STRIDE;
  Call().IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  Call().DrawInstanced(6, count, 0, first);
  s.counters.particleDraws += 1;
  s.counters.particles += count;
}

// ---- 134, 137 to 141: particles ----

bool RenderCore::Can_Instance_Particles()
{
  return state->device != nullptr && state->particles.tablesSet && Ensure_Particle_Resources();
}

void RenderCore::Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second)
{
  // Both tables or nothing: a missing one would leave the shader reading stale corners.
  if (first == nullptr || second == nullptr) return;
  ParticleInstancingState& p = state->particles;
  std::memcpy(p.tables, first, 512 * sizeof(ParticleTables));
  std::memcpy(p.tables + 512 * 4, second, 256 * sizeof(ParticleTables));
  p.tablesSet = true;
  p.tablesDirty = true;
}

void RenderCore::Set_Particle_Tint(const float* tint)
{
  if (tint == nullptr) return;
  ParticleInstancingState& p = state->particles;
  std::copy(tint, tint + 3, p.tint);
  p.tintSet = true;
}

void RenderCore::Draw_Particles(const float* records, uint32_t count, const ParticleDrawData* data)
{
  RenderCoreState& s = *state;
  if (records == nullptr || count == 0 || data == nullptr) return;
  Flush_Instanced_Draws(); // queued draws come first, in the order they were made
  UploadTrace::Set_Next_Draw("particles", count, 0, 0);
  if (Prepare_Particle_Draw(*data)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(records);
    for (uint32_t done = 0; done < count;) {
      const uint32_t n = std::min(count - done, PARTICLES_PER_DRAW);
      uint32_t offset = 0;
      if (!Upload_Dynamic_Vertices(bytes + static_cast<size_t>(done) * PARTICLE_STRIDE, n * PARTICLE_STRIDE,
                                   "particles", &offset)) {
        break;
      }
      Draw_Particle_Instances(offset, n, 0);
      done += n;
    }
    Undo_Target_Mode();
  }
  s.draw.vertexBuffer = nullptr;
  s.draw.streamBuffer = nullptr;
  s.particles.uploadedCount = 0;
}

// The records come in the landed signature's pointer type: they are 24-byte particle records.
bool RenderCore::Upload_Particles(const ParticleDrawData* records, uint32_t count)
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  p.uploadedCount = 0;
  if (records == nullptr || count < 1 || count > PARTICLES_PER_DRAW || s.context == nullptr ||
      !Create_Frame_Resources()) {
    return false;
  }
  uint32_t offset = 0;
  if (!Upload_Dynamic_Vertices(records, count * PARTICLE_STRIDE, "particles", &offset)) return false;
  p.uploadedOffset = offset;
  p.uploadedCount = count;
  return true;
}

void RenderCore::Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data)
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  if (count == 0 || data == nullptr || static_cast<uint64_t>(first) + count > p.uploadedCount) return;
  Flush_Instanced_Draws();
  UploadTrace::Set_Next_Draw("particles", count, first, 0);
  if (Prepare_Particle_Draw(*data)) {
    Draw_Particle_Instances(p.uploadedOffset, count, first);
    Undo_Target_Mode();
  }
  s.draw.vertexBuffer = nullptr;
  s.draw.streamBuffer = nullptr;
}

// ---- 135, 136: mesh instancing ----

void RenderCore::Begin_Instancing()
{
  ParticleInstancingState& p = state->particles;
  if (!p.instancingFailed) p.instancing = true;
}

void RenderCore::End_Instancing()
{
  ParticleInstancingState& p = state->particles;
  if (!p.instancing) return;
  Flush_Instanced_Draws();
  p.instancing = false;
}

bool RenderCore::Queue_Instanced_Draw(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t indexCount)
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  InstancedBatch& b = p.batch;
  // The terrain pass refuses batching here once it exists. Caster-only draws never reach the screen,
  // so they are not batched either.
  if (s.draw.userVertexShader != nullptr || p.boneCount != 0 || p.particleDraw || s.context == nullptr ||
      s.shadows.replaying || s.shadows.casterOnly) {
    Flush_Instanced_Draws();
    return false;
  }
  // The per-draw block as the draw would upload it (built here when the stored state changed).
  bool& blockDirty = s.fixedState.dirty.fixedFunction;
  if (blockDirty) {
    Build_Fixed_Function_Block();
    blockDirty = false;
  }
  const FixedFunctionConstants& block = s.draw.fixedFunction;
  if (b.count != 0) {
    const bool sameDraw = b.type == type && b.baseVertex == baseVertex && b.minIndex == minIndex &&
                          b.vertexCount == vertexCount && b.startIndex == startIndex && b.indexCount == indexCount;
    const bool sameBlock = std::memcmp(Block_Bytes(block) + INSTANCE_RECORD_BYTES, Block_Bytes(b.saved) + INSTANCE_RECORD_BYTES,
                                       sizeof block - INSTANCE_RECORD_BYTES) == 0;
    if (!sameDraw || !sameBlock || b.count == MAX_INSTANCES) {
      Flush_Instanced_Draws();
      Build_Fixed_Function_Block();
      blockDirty = false;
    }
  }
  if (b.count == 0) {
    b.saved = block;
    b.type = type;
    b.baseVertex = baseVertex;
    b.minIndex = minIndex;
    b.vertexCount = vertexCount;
    b.startIndex = startIndex;
    b.indexCount = indexCount;
  }
  std::memcpy(b.instances[b.count], Block_Bytes(block), INSTANCE_RECORD_BYTES);
  ++b.count;
  if (s.shadows.active) {
    s.shadows.drawTopology = Primitive_Topology(type);
    Record_Shadow_Caster(true, indexCount, startIndex, baseVertex, minIndex, vertexCount, 0, 0);
  }
  return true;
}

bool RenderCore::Ensure_Instance_Ids()
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  if (p.instanceIds) return true;
  uint32_t ids[MAX_INSTANCES];
  for (uint32_t i = 0; i < MAX_INSTANCES; ++i) ids[i] = i;
  GPU_BUFFER_DESC desc = {};
  desc.ByteWidth = sizeof ids;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  const GPU_SUBRESOURCE_DATA initial = {ids, 0, 0};
  if (s.device == nullptr || FAILED(s.device->CreateBuffer(&desc, &initial, p.instanceIds.Put())) || !p.instanceIds) {
    p.instanceIds.Reset();
    return false;
  }
  return true;
}

void RenderCore::Latch_Instancing_Failed(const char* what)
{
  ParticleInstancingState& p = state->particles;
  if (p.instancingFailed) return;
  p.instancingFailed = true;
  p.instancing = false;
  logFormat(LogCategory::Client, LogLevel::Warn, "mesh instancing switched off for this device: %s failed", what);
}

void RenderCore::Flush_Instanced_Draws()
{
  RenderCoreState& s = *state;
  DrawState& d = s.draw;
  ParticleInstancingState& p = s.particles;
  InstancedBatch& b = p.batch;
  if (b.count == 0) return;
  const uint32_t count = b.count;
  b.count = 0;
  d.fixedFunction = b.saved;
  p.flushing = true;
  s.fixedState.dirty.fixedFunction = true;

  bool drawn = false;
  if (count >= 2 && !p.instancingFailed) {
    if (!Create_Frame_Resources()) {
      // No draw at all: the single draws below fail the same way.
    } else if (!Ensure_Instance_Ids()) {
      Latch_Instancing_Failed("the instance buffers");
    } else if (Write_Constants(d.instanceData.Get(), b.instances, count * INSTANCE_RECORD_BYTES, "instanced")) {
      p.instancedDraw = true;
      UploadTrace::Set_Next_Draw("instanced", b.indexCount, b.startIndex, b.baseVertex);
      const bool prepared = Prepare_Draw(b.type);
      p.instancedDraw = false;
      if (prepared) {
        GpuBuffer* ids = p.instanceIds.Get();
        const uint32_t stride = 4;
        const uint32_t offset = 0;
        Call().IASetVertexBuffers(1, 1, &ids, &stride, &offset);
        GpuBuffer* instances = d.instanceData.Get();
        Call().VSSetConstantBuffers(INSTANCE_SLOT, 1, &instances);
        Call().DrawIndexedInstanced(b.indexCount, count, b.startIndex, b.baseVertex, 0);
        GpuBuffer* none = nullptr;
        Call().IASetVertexBuffers(1, 1, &none, &stride, &offset);
        Undo_Target_Mode();
        s.counters.instancedDraws += 1;
        s.counters.replacedDraws += count;
        drawn = true;
      } else {
        Latch_Instancing_Failed("the instanced draw preparation");
      }
    }
  }
  for (uint32_t i = 0; i < count && !drawn; ++i) {
    std::memcpy(Block_Bytes(d.fixedFunction), b.instances[i], INSTANCE_RECORD_BYTES);
    s.fixedState.dirty.fixedFunction = true;
    UploadTrace::Set_Next_Draw("indexed", b.indexCount, b.startIndex, b.baseVertex);
    if (Prepare_Draw(b.type)) {
      Call().DrawIndexed(b.indexCount, b.startIndex, b.baseVertex);
      Undo_Target_Mode();
    }
  }
  p.flushing = false;
  s.fixedState.dirty.fixedFunction = true;
}

// ---- 132, 133: skin bones ----

uint32_t RenderCore::Get_Max_Skin_Bones() { return state->device != nullptr ? MAX_SKIN_BONES : 0; }

void RenderCore::Set_Skin_Bones(const float* matrices, uint32_t count)
{
  ParticleInstancingState& p = state->particles;
  const uint32_t n = matrices == nullptr || count > MAX_SKIN_BONES ? 0 : count;
  if (n == 0) {
    p.boneCount = 0;
    return;
  }
  const size_t bytes = static_cast<size_t>(n) * 48;
  if (n == p.boneCount && !p.bonesDirty && std::memcmp(p.bones + 4, matrices, bytes) == 0) return;
  p.bones[0] = static_cast<float>(n);
  p.bones[1] = p.bones[2] = p.bones[3] = 0.0f;
  std::memcpy(p.bones + 4, matrices, bytes);
  p.boneCount = n;
  p.bonesDirty = true;
}

// From the draw preparation: uploads pending bones and binds them while a count is set.
bool RenderCore::Bind_Skin_Bones()
{
  RenderCoreState& s = *state;
  ParticleInstancingState& p = s.particles;
  if (p.boneCount == 0) return true;
  if (!p.boneBuffer) {
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = BONE_BUFFER_BYTES;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(s.device->CreateBuffer(&desc, nullptr, p.boneBuffer.Put())) || !p.boneBuffer) {
      p.boneBuffer.Reset();
      return false;
    }
    p.bonesDirty = true;
  }
  if (p.bonesDirty) {
    if (!Write_Constants(p.boneBuffer.Get(), p.bones, 16 + p.boneCount * 48, "bones")) return false;
    p.bonesDirty = false;
  }
  GpuBuffer* bones = p.boneBuffer.Get();
  Call().VSSetConstantBuffers(BONE_SLOT, 1, &bones);
  s.counters.skinnedDraws += 1;
  s.counters.skinnedBones += p.boneCount;
  return true;
}
