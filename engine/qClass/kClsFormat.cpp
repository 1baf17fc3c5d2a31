// The world file's header, node records and class blocks, field by field,
// and the checks a file must pass before anything of it is used.
#include "qClass/kClsFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "qUtil/qUtlFields.h"

namespace {

// Formats an error message through a fixed buffer. Text past 255 characters is cut off by snprintf
// rather than overflowing, so a long node name shortens the message.
std::string format(const char* fmt, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}

// The bytes a pointer takes up in the file, whatever the host's own pointer size. Pointer fields
// in the records are passed over with io.zeros; what they lead to is stored as index lists behind
// the record.
constexpr int32_t kPointer = 4;

// One field list serves the reader, the writer, the text dump and the compile-time size count,
// depending on which io is passed in. The order of the calls is therefore the file layout itself:
// moving a line here changes reading and writing together and makes existing files unreadable.
constexpr void headerFields(auto& io, auto& h) {
  io.u32(h.file_type, "file_type");
  io.u32(h.file_version, "file_version");
  io.i32(h.texture_count, "texture_count");
  io.i32(h.texture_offset, "texture_offset");
  io.i32(h.material_offset, "material_offset");
  io.i32(h.model_offset, "model_offset");
  io.i32(h.node_count, "node_count");
  io.i32(h.free_head, "free_head");
  io.i32(h.node_offset, "node_offset");
}

// free_link at the end has two uses. In a free record its masked bits give the index of the next
// free record; in a node with a block they give the block's own offset in the file, which
// kClsParse compares with the position it has reached.
constexpr void nodeFields(auto& io, auto& r) {
  io.text(r.desc, KW_NODE_DESC_SIZE, "desc");
  io.u32(r.flags, "flags");
  io.u32(r.draw_flags, "draw_flags");
  io.u32(r.update_flags, "update_flags");
  io.u8(r.zone_id, "zone_id");
  // Fills up the word begun by the single zone_id byte, so that class_type starts on a multiple of
  // four within the record.
  io.zeros(3);
  io.i32(r.class_type, "class_type");
  io.u32(r.class_word, "class_word");
  io.i32(r.graphics, "graphics");
  io.u32(r.environment_word, "environment_word");
  io.i32(r.action_priority, "action_priority");
  io.u32(r.callback_word, "callback_word");
  io.i32(r.cell_col, "cell_col");
  io.i32(r.cell_row, "cell_row");
  io.i32(r.parent_count, "parent_count");
  io.u32(r.parents_word, "parents_word");
  io.i32(r.child_count, "child_count");
  io.u32(r.children_word, "children_word");
  qUtlFieldVec3(io, r.bsphere_centre, "bsphere_centre");
  io.f32(r.bsphere_radius, "bsphere_radius");
  qUtlFieldFloats(io, r.bbox, 6, "bbox");
  qUtlFieldFloats(io, r.graphics_bbox, 6, "graphics_bbox");
  qUtlFieldFloats(io, r.children_bbox, 6, "children_bbox");
  io.u32(r.damage_word, "damage_word");
  io.u32(r.free_link, "free_link");
}

// The first four words are the node indices of the world, window and
// horizons; the frustum is recomputed by the reader's camera.
constexpr void cameraFields(auto& io, auto& c, auto& nodes) {
  // The indices travel in an array of their own, KClsBlock::camera_nodes, beside the Camera.
  // kClsCheck accepts -1 in any of the four as no node.
  io.i32(nodes[0], "world");
  io.i32(nodes[1], "window");
  io.i32(nodes[2], "horizon");
  io.i32(nodes[3], "horizon_xz");
  io.u32(c.camera_flags, "camera_flags");
  qUtlFieldVec3(io, c.translate, "translate");
  qUtlFieldVec3(io, c.rotate, "rotate");
  qUtlFieldVec3(io, c.world_translate, "world_translate");
  qUtlFieldVec3(io, c.world_rotate, "world_rotate");
  qUtlFieldMatrix(io, c.mtw_matrix, "mtw_matrix");
  qUtlFieldVec3(io, c.view_vector, "view_vector");
  qUtlFieldMatrix(io, c.matrix, "matrix");
  io.f32(c.near_clip, "near_clip");
  io.f32(c.far_clip, "far_clip");
  qUtlFieldVec3(io, c.near_point, "near_point");
  qUtlFieldVec3(io, c.far_point, "far_point");
  io.f32(c.lod_multiplier, "lod_multiplier");
  io.f32(c.lod_factor, "lod_factor");
  qUtlFieldFloats(io, c.zoom_factor, 2, "zoom_factor");
  qUtlFieldFloats(io, c.base_fov, 2, "base_fov");
  qUtlFieldFloats(io, c.fov, 2, "fov");
  qUtlFieldFloats(io, c.half_fov, 2, "half_fov");
  io.i32(c.clip_points_dirty, "clip_points_dirty");
  qUtlFieldVec3(io, c.footprint_origin, "footprint_origin");
  io.open("far_corners");
  for (auto& p : c.far_corners) qUtlFieldVec3(io, p, nullptr);
  io.close();
  io.i32(c.frustum_dirty, "frustum_dirty");
  io.zeros(152);
  qUtlFieldFloats(io, c.inv_tan_half_fov, 2, "inv_tan_half_fov");
  io.u32(c.reserved, "reserved");
  io.i32(c.zone_set_active, "zone_set_active");
  io.open("zone_set");
  // The first byte is a count of zones, which kClsCheck limits to 3.
  for (auto& z : c.zone_set) io.u8(z, nullptr);
  io.close();
}

// The dirty list is not stored: its count and capacity are written as 0.
constexpr void worldFields(auto& io, auto& w) {
  io.u32(w.dirty, "dirty");
  io.zeros(8);
  io.zeros(kPointer);
  io.i32(w.fog_state, "fog_state");
  qUtlFieldVec3(io, w.fog_colour, "fog_colour");
  io.f32(w.fog_near, "fog_near");
  io.f32(w.fog_far, "fog_far");
  io.f32(w.fog_top, "fog_top");
  io.f32(w.fog_bottom, "fog_bottom");
  io.f32(w.fog_density, "fog_density");
  io.f32(w.origin_x, "origin_x");
  io.f32(w.origin_z, "origin_z");
  io.f32(w.extent_x, "extent_x");
  io.f32(w.extent_z, "extent_z");
  io.f32(w.max_x, "max_x");
  io.f32(w.min_z, "min_z");
  io.i32(w.max_dec_features, "max_dec_features");
  io.i32(w.virtual_partition, "virtual_partition");
  io.f32(w.cell_size_x, "cell_size_x");
  io.f32(w.cell_size_z, "cell_size_z");
  io.f32(w.half_cell_x, "half_cell_x");
  io.f32(w.half_cell_z, "half_cell_z");
  io.f32(w.inv_cell_x, "inv_cell_x");
  io.f32(w.inv_cell_z, "inv_cell_z");
  io.f32(w.cell_radius_neg, "cell_radius_neg");
  io.f32(w.tolerance_x, "tolerance_x");
  io.f32(w.tolerance_z, "tolerance_z");
  io.i32(w.columns, "columns");
  io.i32(w.rows, "rows");
  io.zeros(kPointer);
  qUtlFieldFloats(io, w.reserved, 3, "reserved");
  // Only the counts of lights and sounds are in the record. Their indices follow it, first all
  // lights, then all sounds, and after them the cells.
  io.i32(w.light_count, "light_count");
  io.zeros(2 * kPointer);
  io.i32(w.sound_count, "sound_count");
  io.zeros(2 * kPointer);
  io.i32(w.partition_shared, "partition_shared");
}

constexpr void cellFields(auto& io, auto& c) {
  io.u32(c.cell_flags, "cell_flags");
  io.u32(c.visibility_mask, "visibility_mask");
  io.f32(c.x0, "x0");
  io.f32(c.z0, "z0");
  qUtlFieldFloats(io, c.box, 6, "box");
  qUtlFieldVec3(io, c.sphere_centre, "sphere_centre");
  io.f32(c.sphere_radius, "sphere_radius");
  io.u8(c.reserved, "reserved");
  io.u8(c.dec_feature_count, "dec_feature_count");
  // Signed and 16 bits wide, unlike the other counts. A negative value read from a file is refused
  // by getIndices before it can size a list.
  io.i16(c.node_count, "node_count");
  io.zeros(kPointer);
}

constexpr void windowFields(auto& io, auto& w) {
  io.i32(w.origin_x, "origin_x");
  io.i32(w.origin_y, "origin_y");
  io.i32(w.width, "width");
  io.i32(w.height, "height");
  for (auto& p : w.clear_polygons) {
    io.open("clear_polygon");
    for (auto& v : p.vertices) qUtlFieldVec3(io, v, nullptr);
    // Only the bits under KW_CLEAR_COUNT_MASK are the vertex count; kClsCheck tests those alone
    // and the whole word is stored as it is. The same goes for clear_polygon_word below.
    io.u32(p.count, nullptr);
    io.close();
  }
  io.u32(w.clear_polygon_word, "clear_polygon_word");
  io.i32(w.buffer_id, "buffer_id");
  io.zeros(kPointer);
  io.i32(w.buffer_width, "buffer_width");
  io.i32(w.buffer_height, "buffer_height");
  io.i32(w.buffer_depth, "buffer_depth");
}

constexpr void displayFields(auto& io, auto& d) {
  io.i32(d.origin_x, "origin_x");
  io.i32(d.origin_y, "origin_y");
  io.i32(d.width, "width");
  io.i32(d.height, "height");
  qUtlFieldVec3(io, d.clear_colour, "clear_colour");
}

constexpr void objectFields(auto& io, auto& o) {
  io.u32(o.object_flags, "object_flags");
  io.f32(o.opacity, "opacity");
  qUtlFieldVec3(io, o.tint_colour, "tint_colour");
  io.f32(o.tint_weight, "tint_weight");
  qUtlFieldVec3(io, o.rotate, "rotate");
  qUtlFieldVec3(io, o.scale, "scale");
  qUtlFieldMatrix(io, o.matrix, "matrix");
  qUtlFieldMatrix(io, o.world_matrix, "world_matrix");
}

constexpr void lodFields(auto& io, auto& l) {
  io.i32(l.lod_mode, "lod_mode");
  io.f32(l.near_sq, "near_sq");
  io.f32(l.far_range, "far_range");
  io.f32(l.far_sq, "far_sq");
  qUtlFieldVec3(io, l.scale_fade_len, "scale_fade_len");
  qUtlFieldVec3(io, l.scale_fade_on, "scale_fade_on");
  qUtlFieldVec3(io, l.end_scale, "end_scale");
  io.f32(l.near_fade_len, "near_fade_len");
  io.f32(l.near_fade_on, "near_fade_on");
  io.f32(l.far_fade_len, "far_fade_len");
  io.f32(l.far_fade_on, "far_fade_on");
  io.i32(l.uniform_scale, "uniform_scale");
  io.i32(l.model_fade_on, "model_fade_on");
  io.f32(l.model_fade_start_sq, "model_fade_start_sq");
}

constexpr void lightFields(auto& io, auto& l) {
  io.i32(l.light_dirty, "light_dirty");
  io.i32(l.range_limited, "range_limited");
  qUtlFieldVec3(io, l.orientation, "orientation");
  qUtlFieldVec3(io, l.translate, "translate");
  qUtlFieldVec3(io, l.world_rotate, "world_rotate");
  qUtlFieldVec3(io, l.world_translate, "world_translate");
  qUtlFieldMatrix(io, l.light_matrix, "light_matrix");
  qUtlFieldVec3(io, l.world_position, "world_position");
  io.open("reserved");
  for (auto& b : l.reserved) io.u8(b, nullptr);
  io.close();
  qUtlFieldVec3(io, l.view_position, "view_position");
  qUtlFieldVec3(io, l.world_direction, "world_direction");
  qUtlFieldVec3(io, l.view_direction, "view_direction");
  io.f32(l.diffuse, "diffuse");
  io.f32(l.ambient, "ambient");
  qUtlFieldVec3(io, l.colour, "colour");
  io.i32(l.directional, "directional");
  io.i32(l.directed_source, "directed_source");
  io.i32(l.point_source, "point_source");
  io.i32(l.saturated, "saturated");
  io.i32(l.applies, "applies");
  io.f32(l.near_range, "near_range");
  io.f32(l.far_range, "far_range");
  io.f32(l.far_range_sq, "far_range_sq");
  io.f32(l.inv_range_span, "inv_range_span");
  // The count of the world indices that follow the record. Each must be matched by that world's
  // own light list, or kClsCheck refuses the file.
  io.i32(l.world_count, "world_count");
  io.zeros(kPointer);
}

// The sound resource and voice are the sound module's, never stored.
constexpr void soundFields(auto& io, auto& s) {
  io.zeros(2 * kPointer);
  io.text(s.sound_name, KW_SOUND_NAME_SIZE, "sound_name");
  io.u32(s.sound_flags, "sound_flags");
  qUtlFieldVec3(io, s.translate, "translate");
  qUtlFieldVec3(io, s.world_position, "world_position");
  qUtlFieldMatrix(io, s.sound_matrix, "sound_matrix");
  io.i32(s.reserved, "reserved");
  qUtlFieldFloats(io, s.reserved_ranges, 4, "reserved_ranges");
  io.i32(s.world_count, "world_count");
  io.zeros(kPointer);
}

constexpr void seqFields(auto& io, auto& s) {
  io.i32(s.seq_active, "seq_active");
  io.i32(s.repeat, "repeat");
  io.i32(s.loop, "loop");
  io.i32(s.pause, "pause");
  io.i32(s.step, "step");
  io.i32(s.current, "current");
  io.f32(s.elapsed, "elapsed");
  // The entries follow the record as pairs of a child index and a duration; kClsPutBlock sets this
  // count from the entries it really writes.
  io.i32(s.seq_count, "seq_count");
}

// These run each field list at compile time and add up the widths, which is why the lists are
// constexpr. A field left out, added or given another width stops the build. Two fields of equal
// width that change places go unnoticed, so order still needs care.
static_assert(qUtlFieldSize<KClsHeader>([](auto& io, auto& r) { headerFields(io, r); }) == KCLS_HEADER_SIZE);
static_assert(qUtlFieldSize<KClsNodeRecord>([](auto& io, auto& r) { nodeFields(io, r); }) == KCLS_NODE_RECORD_SIZE);
static_assert(qUtlFieldSize<Camera>([](auto& io, auto& r) {
                // cameraFields needs somewhere to take the four indices from, so the size count
                // gets a throwaway array.
                int32_t nodes[4] = {};
                cameraFields(io, r, nodes);
              }) == KCLS_CAMERA_SIZE);
static_assert(qUtlFieldSize<World>([](auto& io, auto& r) { worldFields(io, r); }) == KCLS_WORLD_SIZE);
static_assert(qUtlFieldSize<KWCell>([](auto& io, auto& r) { cellFields(io, r); }) == KCLS_CELL_SIZE);
static_assert(qUtlFieldSize<Window>([](auto& io, auto& r) { windowFields(io, r); }) == KCLS_WINDOW_SIZE);
static_assert(qUtlFieldSize<Display>([](auto& io, auto& r) { displayFields(io, r); }) == KCLS_DISPLAY_SIZE);
static_assert(qUtlFieldSize<Object3D>([](auto& io, auto& r) { objectFields(io, r); }) == KCLS_OBJECT3D_SIZE);
static_assert(qUtlFieldSize<LOD>([](auto& io, auto& r) { lodFields(io, r); }) == KCLS_LOD_SIZE);
static_assert(qUtlFieldSize<Light>([](auto& io, auto& r) { lightFields(io, r); }) == KCLS_LIGHT_SIZE);
static_assert(qUtlFieldSize<Sound>([](auto& io, auto& r) { soundFields(io, r); }) == KCLS_SOUND_SIZE);
static_assert(qUtlFieldSize<SEQ>([](auto& io, auto& r) { seqFields(io, r); }) == KCLS_SEQ_SIZE);

void putIndices(QUtlByteWriter& out, const std::vector<int32_t>& indices) {
  for (int32_t i : indices) out.put_i32(i);
}

// count indices, refused when the count is negative or more than the bytes left.
bool getIndices(QUtlByteReader& in, int64_t count, std::vector<int32_t>* out) {
  // Checked before the resize, so a bad count cannot ask for a huge allocation. Dividing the bytes
  // left avoids multiplying the count: with 4-byte indices, 10 bytes left admit 2 and refuse 3.
  if (count < 0 || count > static_cast<int64_t>(in.remaining() / KCLS_INDEX_SIZE)) return false;
  out->resize(static_cast<size_t>(count));
  for (int32_t& i : *out) i = in.get_i32();
  return in.ok();
}

// Reads the class record and the lists that belong to it, leaving the parents and children to
// kClsParse. False means that error has been filled in. A record cut short by the end of the file
// may still return true, so the caller must test in.ok() as well.
bool getClassRecord(QUtlByteReader& in, const KClsNodeRecord& rec, KClsBlock* b, std::string* error) {
  QUtlFieldReader io(in);
  auto counted = [&](int64_t count, std::vector<int32_t>* out, const char* what) {
    if (getIndices(in, count, out)) return true;
    *error = format("node %s: %s count %lld does not fit the file", rec.desc, what, static_cast<long long>(count));
    return false;
  };
  switch (rec.class_type) {
    case KW_CLASS_CAMERA: {
      Camera c{};
      cameraFields(io, c, b->camera_nodes);
      b->record = c;
      return true;
    }
    case KW_CLASS_WORLD: {
      World w{};
      worldFields(io, w);
      // After a short read the counts below mean nothing. kClsParse sees the failed reader and
      // reports the block as running past the end.
      if (!in.ok()) return true;
      if (!counted(w.light_count, &b->lights, "light") || !counted(w.sound_count, &b->sounds, "sound")) return false;
      // Multiplied in 64 bits: 65536 x 65536 would come to 0 in 32 bits and pass the limits below.
      int64_t cells = static_cast<int64_t>(w.columns) * w.rows;
      // Either both dimensions are zero, meaning no grid, or both are positive. kClsCheck relies
      // on this when it divides by columns for each cell. The comparison with the bytes left
      // counts bare cell records only, so the node lists between them are still checked one by
      // one.
      if (w.columns < 0 || w.rows < 0 || (w.columns == 0) != (w.rows == 0) || cells > KW_WORLD_MAX_CELLS ||
          cells > static_cast<int64_t>(in.remaining() / KCLS_CELL_SIZE)) {
        *error = format("world %s: a grid of %d x %d cells does not fit", rec.desc, w.columns, w.rows);
        return false;
      }
      b->cells.resize(static_cast<size_t>(cells));
      b->cell_nodes.resize(static_cast<size_t>(cells));
      for (size_t i = 0; i < b->cells.size(); ++i) {
        KWCell& cell = b->cells[i];
        cellFields(io, cell);
        // Each cell is followed directly by its own node list, so the next cell can only be found
        // by reading this one to its end. getIndices also fails when the reader has already
        // failed, so a truncated cell ends the loop here even with a count of zero.
        if (!counted(cell.node_count, &b->cell_nodes[i], "cell node")) return false;
      }
      b->record = w;
      return true;
    }
    case KW_CLASS_WINDOW: {
      Window w{};
      windowFields(io, w);
      b->record = w;
      return true;
    }
    case KW_CLASS_DISPLAY: {
      Display d{};
      displayFields(io, d);
      b->record = d;
      return true;
    }
    case KW_CLASS_OBJECT3D: {
      Object3D o{};
      objectFields(io, o);
      b->record = o;
      return true;
    }
    case KW_CLASS_LOD: {
      LOD l{};
      lodFields(io, l);
      b->record = l;
      return true;
    }
    case KW_CLASS_LIGHT: {
      Light l{};
      lightFields(io, l);
      b->record = l;
      // A short read skips the list and is left to the caller to report; otherwise the result is
      // that of reading the world indices.
      return !in.ok() || counted(l.world_count, &b->worlds, "world");
    }
    case KW_CLASS_SOUND: {
      Sound s{};
      soundFields(io, s);
      b->record = s;
      return !in.ok() || counted(s.world_count, &b->worlds, "world");
    }
    case KW_CLASS_SEQ: {
      SEQ s{};
      seqFields(io, s);
      b->record = s;
      if (!in.ok()) return true;
      // Entries are bounded by their pair size before the vector grows, for the same reason as in
      // getIndices.
      if (s.seq_count < 0 || s.seq_count > static_cast<int64_t>(in.remaining() / KCLS_SEQ_ENTRY_SIZE)) {
        *error = format("sequence %s: %d entries do not fit the file", rec.desc, s.seq_count);
        return false;
      }
      b->entries.resize(static_cast<size_t>(s.seq_count));
      for (KClsSeqEntry& e : b->entries) {
        e.child = in.get_i32();
        e.duration = in.get_f32();
      }
      return true;
    }
    // kClsParse turns animate and switch records into plain nodes without calling this, so neither
    // arrives here.
    default:
      *error = format("node %s: class %d has no class record", rec.desc, rec.class_type);
      return false;
  }
}

// The node's class record as a T, or null when it holds another kind. The pointer leads into the
// image and lasts only as long as the record is left in place.
template <typename T>
const T* recordOf(const KClsNodeImage& n) {
  return std::get_if<T>(&n.block.record);
}

bool finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Whether a span of the grid, counted in cells, stays far inside an int.
bool fitsCells(float span, float inv_cell) { return std::fabs(span * inv_cell) < 1.0e9f; }

// The grid's arithmetic turns positions into cell indices: it must be finite,
// the cells must run towards larger x and smaller z, and the grid's own
// spans counted in cells must convert to ints.
bool sensibleGrid(const World& w) {
  // Without a grid there are no cells to compute, so the remaining grid values are not judged.
  // getClassRecord has already made sure that rows is zero too.
  if (w.columns == 0) return true;
  // Both the cell sizes and their inverses are tested for sign, since z runs downwards and its
  // pair must be negative. The spans are then tried in cells: 2000 units at an inverse of 0.01
  // make 20 cells and pass, while anything from 1e9 cells up is refused, well below the largest
  // int of about 2.1e9.
  return finite({w.origin_x, w.origin_z, w.extent_x, w.extent_z, w.max_x, w.min_z, w.cell_size_x, w.cell_size_z,
                 w.half_cell_x, w.half_cell_z, w.inv_cell_x, w.inv_cell_z, w.cell_radius_neg, w.tolerance_x,
                 w.tolerance_z}) &&
         w.cell_size_x > 0 && w.cell_size_z < 0 && w.inv_cell_x > 0 && w.inv_cell_z < 0 &&
         fitsCells(w.max_x - w.origin_x, w.inv_cell_x) && fitsCells(w.min_z - w.origin_z, w.inv_cell_z) &&
         fitsCells(w.extent_x, w.inv_cell_x) && fitsCells(w.extent_z, w.inv_cell_z);
}

// Packs an ordered pair into one map key, a in the upper half and b in the lower: (3, 5) gives
// 0x300000005 and (5, 3) a different key. The unsigned cast keeps a negative b from spreading its
// sign over a. kClsCheck splits the key again for its messages.
int64_t pairKey(int32_t a, int32_t b) { return (static_cast<int64_t>(a) << 32) | static_cast<uint32_t>(b); }

}  // namespace

std::string kClsDescribeHeader(const KClsHeader& header) {
  std::string out;
  QUtlFieldText io(out);
  headerFields(io, header);
  return out;
}

std::string kClsDescribeRecord(const KClsNodeRecord& record) {
  std::string out;
  QUtlFieldText io(out);
  nodeFields(io, record);
  return out;
}

// Dumps the class record alone. The lists behind it are not included, and cells have
// kClsDescribeCell. The type of the stored record picks the field list, and a kind with no line
// here runs none.
std::string kClsDescribeClassRecord(const KClsBlock& block) {
  std::string out;
  QUtlFieldText io(out);
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        // The branches are resolved per type at compile time, because each field list compiles
        // only for its own record. The camera also needs the indices kept beside it in the block.
        if constexpr (std::is_same_v<R, Camera>) cameraFields(io, r, block.camera_nodes);
        if constexpr (std::is_same_v<R, World>) worldFields(io, r);
        if constexpr (std::is_same_v<R, Window>) windowFields(io, r);
        if constexpr (std::is_same_v<R, Display>) displayFields(io, r);
        if constexpr (std::is_same_v<R, Object3D>) objectFields(io, r);
        if constexpr (std::is_same_v<R, LOD>) lodFields(io, r);
        if constexpr (std::is_same_v<R, Light>) lightFields(io, r);
        if constexpr (std::is_same_v<R, Sound>) soundFields(io, r);
        if constexpr (std::is_same_v<R, SEQ>) seqFields(io, r);
      },
      block.record);
  return out;
}

std::string kClsDescribeCell(const KWCell& cell) {
  std::string out;
  QUtlFieldText io(out);
  cellFields(io, cell);
  return out;
}

// The size of the fixed part only; index lists, cells and sequence entries come on top. 0 stands
// for a class that has no class record in the file.
int32_t kClsClassRecordSize(int class_type) {
  switch (class_type) {
    case KW_CLASS_CAMERA: return KCLS_CAMERA_SIZE;
    case KW_CLASS_WORLD: return KCLS_WORLD_SIZE;
    case KW_CLASS_WINDOW: return KCLS_WINDOW_SIZE;
    case KW_CLASS_DISPLAY: return KCLS_DISPLAY_SIZE;
    case KW_CLASS_OBJECT3D: return KCLS_OBJECT3D_SIZE;
    case KW_CLASS_LOD: return KCLS_LOD_SIZE;
    case KW_CLASS_LIGHT: return KCLS_LIGHT_SIZE;
    case KW_CLASS_SOUND: return KCLS_SOUND_SIZE;
    case KW_CLASS_SEQ: return KCLS_SEQ_SIZE;
    default: return 0;
  }
}

// A plain node with a parent or child has a block too, holding just its links. Only a plain node
// without links, or a free record, has none and takes up no space after the records.
bool kClsRecordHasBlock(const KClsNodeRecord& r) { return r.class_word != 0 || r.parent_count || r.child_count; }

void kClsPutHeader(QUtlByteWriter& out, const KClsHeader& header) {
  QUtlFieldWriter io(out);
  headerFields(io, header);
}

bool kClsGetHeader(QUtlByteReader& in, KClsHeader* header) {
  QUtlFieldReader io(in);
  headerFields(io, *header);
  return in.ok();
}

void kClsPutNodeRecord(QUtlByteWriter& out, const KClsNodeRecord& record) {
  QUtlFieldWriter io(out);
  nodeFields(io, record);
}

bool kClsGetNodeRecord(QUtlByteReader& in, KClsNodeRecord* record) {
  QUtlFieldReader io(in);
  nodeFields(io, *record);
  return in.ok();
}

// Writes a block in the order the reader expects: class record, its lists, parents, children. The
// record held must be of the given class, otherwise std::get throws. The numbers of parents and
// children are not in the block, so the node record written for it must carry the sizes of these
// same two lists.
void kClsPutBlock(QUtlByteWriter& out, int class_type, const KClsBlock& b) {
  QUtlFieldWriter io(out);
  switch (class_type) {
    case KW_CLASS_CAMERA:
      cameraFields(io, std::get<Camera>(b.record), b.camera_nodes);
      break;
    case KW_CLASS_WORLD: {
      // Works on a copy so that the counts come from the lists actually written, whatever the
      // record said, while the caller's block stays unchanged.
      World w = std::get<World>(b.record);
      w.light_count = static_cast<int32_t>(b.lights.size());
      w.sound_count = static_cast<int32_t>(b.sounds.size());
      worldFields(io, w);
      putIndices(out, b.lights);
      putIndices(out, b.sounds);
      // The number of cells is not written separately. The reader takes it as columns times rows,
      // so cells must have just that many elements, and cell_nodes must be as long as cells.
      for (size_t i = 0; i < b.cells.size(); ++i) {
        KWCell cell = b.cells[i];
        cell.node_count = static_cast<int16_t>(b.cell_nodes[i].size());
        cellFields(io, cell);
        putIndices(out, b.cell_nodes[i]);
      }
      break;
    }
    case KW_CLASS_WINDOW:
      windowFields(io, std::get<Window>(b.record));
      break;
    case KW_CLASS_DISPLAY:
      displayFields(io, std::get<Display>(b.record));
      break;
    case KW_CLASS_OBJECT3D:
      objectFields(io, std::get<Object3D>(b.record));
      break;
    case KW_CLASS_LOD:
      lodFields(io, std::get<LOD>(b.record));
      break;
    case KW_CLASS_LIGHT: {
      Light l = std::get<Light>(b.record);
      l.world_count = static_cast<int32_t>(b.worlds.size());
      lightFields(io, l);
      putIndices(out, b.worlds);
      break;
    }
    case KW_CLASS_SOUND: {
      Sound s = std::get<Sound>(b.record);
      s.world_count = static_cast<int32_t>(b.worlds.size());
      soundFields(io, s);
      putIndices(out, b.worlds);
      break;
    }
    case KW_CLASS_SEQ: {
      SEQ s = std::get<SEQ>(b.record);
      s.seq_count = static_cast<int32_t>(b.entries.size());
      seqFields(io, s);
      for (const KClsSeqEntry& e : b.entries) {
        out.put_i32(e.child);
        out.put_f32(e.duration);
      }
      break;
    }
    // A plain node has no class record; only its links below are written.
    default:
      break;
  }
  putIndices(out, b.parents);
  putIndices(out, b.children);
}

// Turns the bytes into an image in passes: header and section bounds, all node records, the free
// chain, record sanity, then the blocks in index order. It checks what is needed to read the file
// without leaving its bounds, and kClsCheck then judges whether the contents agree. On failure
// error is set and the image is left partly filled.
bool kClsParse(std::span<const uint8_t> file, KClsFileImage* image, std::string* error) {
  *image = KClsFileImage{};
  image->file_size = static_cast<int64_t>(file.size());
  QUtlByteReader in(file);
  KClsHeader& h = image->header;
  if (!kClsGetHeader(in, &h)) {
    *error = "Error reading Kelvo header data.";
    return false;
  }
  if (h.file_type != KCLS_FILE_TYPE) {
    *error = "Error reading Kelvo header data; incompatible file type";
    return false;
  }
  if (!kClsVersionRead(h.file_version)) {
    *error = "Error reading Kelvo header data; incompatible file version";
    return false;
  }
  // The sections lie in file order, each within the file and before the next.
  const int64_t size = image->file_size;
  // Computed in 64 bits so that a large count cannot wrap round and seem to fit. The chain of
  // comparisons also rules out negative offsets, because each one is at least the one before and
  // the first lies past the header. Gaps between sections are allowed.
  const int64_t textures_end = h.texture_offset + static_cast<int64_t>(h.texture_count) * KCLS_TEXTURE_RECORD_SIZE;
  if (h.texture_count < 0 || h.texture_offset < KCLS_HEADER_SIZE || textures_end > h.material_offset ||
      h.material_offset > h.model_offset || h.model_offset > h.node_offset || h.node_offset > size) {
    *error = format("section offsets %d, %d, %d, %d (%d textures) do not fit a file of %lld bytes", h.texture_offset,
                    h.material_offset, h.model_offset, h.node_offset, h.texture_count, static_cast<long long>(size));
    return false;
  }
  const int64_t records_end = h.node_offset + static_cast<int64_t>(h.node_count) * KCLS_NODE_RECORD_SIZE;
  if (h.node_count < 0 || h.node_count > KW_MAX_NODE_ARRAY_SIZE || records_end > size) {
    *error = format("%d node records do not fit the file", h.node_count);
    return false;
  }
  // -1 means no free records, and is the only value that passes when the file has no nodes.
  if (h.free_head < -1 || h.free_head >= h.node_count) {
    *error = format("free head %d outside the %d records", h.free_head, h.node_count);
    return false;
  }

  const int32_t count = h.node_count;
  image->nodes.resize(static_cast<size_t>(count));
  // The records are read in one run from here, which leaves the reader exactly at the first block.
  // The block pass further down depends on that position, so nothing may move the reader in
  // between.
  in.seek(static_cast<size_t>(h.node_offset));
  for (KClsNodeImage& n : image->nodes) {
    // The result needs no test, as records_end has been checked against the file size.
    kClsGetNodeRecord(in, &n.record);
    n.has_block = kClsRecordHasBlock(n.record);
  }

  // The stored free chain tells free records from nodes, plain ones included.
  int32_t visited = 0;
  for (int32_t i = h.free_head; i != -1;) {
    KClsNodeImage& n = image->nodes[static_cast<size_t>(i)];
    // Marking records as the chain is followed is what stops a loop. With 4 linking to 2 and 2
    // back to 4, both are marked on the first visit, and coming to 4 again finds the mark and
    // fails.
    if (n.free || ++visited > count) {
      *error = format("the free chain runs round through record %d", i);
      return false;
    }
    n.free = true;
    // Only the masked bits are the link, and its end is KW_FREE_LINK_END, not the -1 used for the
    // head. The value is unsigned, so the single comparison with count below covers the whole
    // range.
    uint32_t next = n.record.free_link & KW_FREE_LINK_MASK;
    if (next == KW_FREE_LINK_END) break;
    if (next >= static_cast<uint32_t>(count)) {
      *error = format("free record %d links to record %u of %d", i, next, count);
      return false;
    }
    i = static_cast<int32_t>(next);
  }

  for (int32_t i = 0; i < count; ++i) {
    KClsNodeImage& n = image->nodes[static_cast<size_t>(i)];
    const KClsNodeRecord& r = n.record;
    // Free records skip the class checks. Having no block already means that their class word and
    // both counts are zero.
    if (n.free) {
      if (n.has_block) {
        *error = format("free record %d has a class record or links", i);
        return false;
      }
      continue;
    }
    if (r.class_type < KW_CLASS_NODE || r.class_type >= KW_CLASS_COUNT) {
      *error = format("kClsReadNode(): Unrecognized node class type:\n  node = %s class_type = %d\n", r.desc,
                      r.class_type);
      return false;
    }
    // Only whether class_word is zero matters here: it must be zero for a plain node and nonzero
    // for every other class. A camera with a zero word is refused as lacking its record.
    if ((r.class_type == KW_CLASS_NODE) != (r.class_word == 0)) {
      *error = format("node %d (%s) of class %d %s a class record", i, r.desc, r.class_type,
                      r.class_word ? "claims" : "lacks");
      return false;
    }
    // Only negative counts are caught here; too large ones are refused by getIndices once the
    // bytes left are known.
    if (r.parent_count < 0 || r.child_count < 0) {
      *error = format("node %d (%s) has %d parents and %d children", i, r.desc, r.parent_count, r.child_count);
      return false;
    }
  }

  // The blocks follow the records, one after the other in index order.
  for (int32_t i = 0; i < count; ++i) {
    // Blocks are not sought by offset. Each one starts where the previous one ended, and the
    // offset in the record only confirms it, so one misread length shows up at the next node.
    KClsNodeImage& n = image->nodes[static_cast<size_t>(i)];
    if (!n.has_block) continue;
    // Animate and switch records never have a block; a sequence's is there
    // only when its record gives the block's own offset.
    const int type = n.record.class_type;
    if (type == KW_CLASS_ANIMATE || type == KW_CLASS_SWITCH ||
        (type == KW_CLASS_SEQ && (n.record.free_link & KW_FREE_LINK_MASK) != (in.pos() & KW_FREE_LINK_MASK))) {
      // Remembers the class read from the file, since the record itself may become a plain node
      // below. Any nonzero value also marks the node for the link clean-up at the end. The reader
      // does not move, so the next block is expected at this same position.
      n.blockless = type;
      n.has_block = false;
      // The counts must go with the links they announced, as no lists are read for this node.
      n.record.parent_count = n.record.child_count = 0;
      if (type == KW_CLASS_SEQ) {
        // Still a sequence, with no entries yet: the writer keeps what was read.
        SEQ seq{};
        // kClsCheck accepts only steps of 1 and -1, so a step of zero would get the whole file
        // refused.
        seq.step = 1;
        n.block.record = seq;
      } else {
        // Class and word change together, keeping the rule that a plain node has a zero class
        // word.
        n.record.class_type = KW_CLASS_NODE;
        n.record.class_word = 0;
      }
      continue;
    }
    n.block_offset = static_cast<uint32_t>(in.pos());
    // Both sides are masked because the record stores only those bits of the offset.
    if ((n.record.free_link & KW_FREE_LINK_MASK) != (n.block_offset & KW_FREE_LINK_MASK)) {
      *error = format("node %d (%s): its block is at %u, its record says %u", i, n.record.desc, n.block_offset,
                      n.record.free_link & KW_FREE_LINK_MASK);
      return false;
    }
    // A plain node gets here only because of its links, and goes straight on to its parents and
    // children.
    if (n.record.class_word && !getClassRecord(in, n.record, &n.block, error)) return false;
    // Testing in.ok() first catches the class records that ran out of bytes although
    // getClassRecord returned true.
    if (!in.ok() || !getIndices(in, n.record.parent_count, &n.block.parents) ||
        !getIndices(in, n.record.child_count, &n.block.children)) {
      *error = format("node %d (%s): its block runs past the end of the file", i, n.record.desc);
      return false;
    }
  }
  // A record read without its links is named by no other node's links.
  auto blockless = [&](int32_t k) {
    return k >= 0 && k < count && image->nodes[static_cast<size_t>(k)].blockless != 0;
  };
  for (KClsNodeImage& n : image->nodes) {
    // If record 9 was read without links and node 7 lists children 4, 9 and 12, node 7 keeps 4 and
    // 12 and its count drops from 3 to 2. Otherwise kClsCheck would find a link named from one end
    // only. Indices outside the pool are kept, so that kClsCheck can report them.
    std::erase_if(n.block.parents, blockless);
    std::erase_if(n.block.children, blockless);
    n.record.parent_count = static_cast<int32_t>(n.block.parents.size());
    n.record.child_count = static_cast<int32_t>(n.block.children.size());
  }
  return true;
}

// Checks that a parsed image agrees with itself, without changing it: first each node alone, then
// the links counted from both ends, then the absence of cycles. The order matters, because the
// later stages use indices that the first has proved valid. The first fault found ends the check
// with its message.
bool kClsCheck(const KClsFileImage& image, std::string* error) {
  const auto& nodes = image.nodes;
  const int32_t count = static_cast<int32_t>(nodes.size());
  // Null for an index outside the pool and for a free record. Indices taken from lists go through
  // this before they are used as subscripts.
  auto node = [&](int32_t i) -> const KClsNodeImage* {
    return i >= 0 && i < count && !nodes[static_cast<size_t>(i)].free ? &nodes[static_cast<size_t>(i)] : nullptr;
  };
  auto isClass = [&](int32_t i, int class_type) {
    const KClsNodeImage* n = node(i);
    return n && n->record.class_type == class_type;
  };
  auto fail = [&](const std::string& text) {
    *error = text;
    return false;
  };

  // Each link counted from both ends must balance: +1 from the child's
  // parents, -1 from the parent's children or a world's cell.
  std::unordered_map<int64_t, int32_t> links;
  // Each attachment of a light or sound to a world, likewise.
  std::unordered_map<int64_t, int32_t> members;
  // How many world cells hold each node, compared at the end with the cell the node itself claims.
  std::vector<int32_t> held(static_cast<size_t>(count), 0);

  for (int32_t i = 0; i < count; ++i) {
    const KClsNodeImage& n = nodes[static_cast<size_t>(i)];
    if (n.free) continue;
    const KClsNodeRecord& r = n.record;
    const KClsBlock& b = n.block;
    // -1 means no model. The header has no count of models, so only the lower bound can be tested
    // here.
    if (r.graphics < -1) return fail(format("node %d (%s) names model %d", i, r.desc, r.graphics));
    // Either both coordinates are -1 or neither is negative, which lets the later test look at
    // cell_col alone.
    if (!((r.cell_col == -1 && r.cell_row == -1) || (r.cell_col >= 0 && r.cell_row >= 0)))
      return fail(format("node %d (%s) is in cell (%d, %d)", i, r.desc, r.cell_col, r.cell_row));
    for (int32_t p : b.parents) {
      if (!node(p)) return fail(format("node %d (%s) names parent %d, which is no node", i, r.desc, p));
      // If node 5 names parent 3, the pair (3, 5) gets +1 here, and node 3 naming child 5 brings
      // it back to 0. A link repeated on one side only leaves a remainder, while one repeated
      // equally on both sides balances.
      ++links[pairKey(p, i)];
    }
    for (int32_t c : b.children) {
      if (!node(c)) return fail(format("node %d (%s) names child %d, which is no node", i, r.desc, c));
      --links[pairKey(i, c)];
    }

    if (const Camera* cam = recordOf<Camera>(n)) {
      const int32_t* refs = b.camera_nodes;
      // The world and window must be of their own class, while the two horizons may be nodes of
      // any class.
      if ((refs[0] != -1 && !isClass(refs[0], KW_CLASS_WORLD)) || (refs[1] != -1 && !isClass(refs[1], KW_CLASS_WINDOW)) ||
          (refs[2] != -1 && !node(refs[2])) || (refs[3] != -1 && !node(refs[3])))
        return fail(format("camera %d (%s) names nodes %d, %d, %d, %d", i, r.desc, refs[0], refs[1], refs[2], refs[3]));
      if (cam->zone_set[0] > 3) return fail(format("camera %d (%s) has %d zones", i, r.desc, cam->zone_set[0]));
    } else if (const World* w = recordOf<World>(n)) {
      if (!sensibleGrid(*w) || w->max_dec_features < 0 || w->max_dec_features > KW_WORLD_MAX_DEC_FEATURES)
        return fail(format("world %d (%s) has an unusable partition", i, r.desc));
      for (int32_t l : b.lights) {
        if (!isClass(l, KW_CLASS_LIGHT)) return fail(format("world %d (%s) names light %d", i, r.desc, l));
        // Lights and sounds share this map; the matching -1 comes from their own world lists
        // further down. Each index belongs to one node of one class, so the two kinds cannot be
        // confused.
        ++members[pairKey(i, l)];
      }
      for (int32_t s : b.sounds) {
        if (!isClass(s, KW_CLASS_SOUND)) return fail(format("world %d (%s) names sound %d", i, r.desc, s));
        ++members[pairKey(i, s)];
      }
      for (size_t k = 0; k < b.cells.size(); ++k) {
        // Cells are stored row by row: with 3 columns, cell 7 is column 1, row 2. The division is
        // sound because a world with cells has at least one column.
        const int32_t col = static_cast<int32_t>(k % static_cast<size_t>(w->columns));
        const int32_t row = static_cast<int32_t>(k / static_cast<size_t>(w->columns));
        for (int32_t m : b.cell_nodes[k]) {
          const KClsNodeImage* held_node = node(m);
          if (!held_node || held_node->record.cell_col != col || held_node->record.cell_row != row)
            return fail(format("cell (%d, %d) of world %d (%s) holds node %d, which is not there", col, row, i, r.desc, m));
          ++held[static_cast<size_t>(m)];
          // A node in a cell counts as a child of the world, so it must name the world as its
          // parent, just as if it stood in the children list.
          --links[pairKey(i, m)];
        }
      }
    } else if (const Window* win = recordOf<Window>(n)) {
      bool bad = (win->clear_polygon_word & KW_CLEAR_COUNT_MASK) > KW_CLEAR_POLYGONS;
      for (const KWClearPolygon& p : win->clear_polygons)
        bad = bad || (p.count & KW_CLEAR_COUNT_MASK) > KW_CLEAR_POLYGON_VERTICES;
      if (bad) return fail(format("window %d (%s) has more clear polygons or vertices than it holds", i, r.desc));
    } else if (recordOf<Light>(n) || recordOf<Sound>(n)) {
      for (int32_t w : b.worlds) {
        if (!isClass(w, KW_CLASS_WORLD)) return fail(format("node %d (%s) names world %d", i, r.desc, w));
        --members[pairKey(w, i)];
      }
    } else if (const SEQ* seq = recordOf<SEQ>(n)) {
      if (seq->step != 1 && seq->step != -1)
        return fail(format("sequence %d (%s) steps by %d", i, r.desc, seq->step));
      // Entries run from 0 to seq_count - 1, with 0 also allowed for an empty sequence. With 3
      // entries 0 to 2 pass; with none only 0 does.
      if (seq->current < 0 || (seq->current >= seq->seq_count && seq->current != 0))
        return fail(format("sequence %d (%s) shows entry %d of %d", i, r.desc, seq->current, seq->seq_count));
      // Every entry is one of its links to a child.
      std::unordered_map<int32_t, int32_t> unclaimed;
      // Counts how often each child is linked, and every entry uses up one link. Children 4, 4, 9
      // allow two entries for node 4, and a third would reach -1. A node that is no child starts
      // from 0 and fails at once. Children without an entry are accepted.
      for (int32_t c : b.children) ++unclaimed[c];
      for (const KClsSeqEntry& e : b.entries)
        if (--unclaimed[e.child] < 0)
          return fail(format("sequence %d (%s) shows node %d, which is not its child", i, r.desc, e.child));
    }
  }

  for (const auto& [key, balance] : links)
    if (balance)
      return fail(format("nodes %d and %d do not name each other as parent and child", static_cast<int32_t>(key >> 32),
                         static_cast<int32_t>(key & 0xFFFFFFFF)));
  for (const auto& [key, balance] : members)
    if (balance)
      return fail(format("world %d and node %d do not name each other", static_cast<int32_t>(key >> 32),
                         static_cast<int32_t>(key & 0xFFFFFFFF)));
  for (int32_t i = 0; i < count; ++i) {
    const KClsNodeImage& n = nodes[static_cast<size_t>(i)];
    if (n.free) continue;
    bool in_cell = n.record.cell_col != -1;
    // A node that claims a cell must be held exactly once over all worlds, and one that claims
    // none must not be held at all.
    if (held[static_cast<size_t>(i)] != (in_cell ? 1 : 0))
      return fail(format("node %d (%s) says cell (%d, %d), and %d cells hold it", i, n.record.desc, n.record.cell_col,
                         n.record.cell_row, held[static_cast<size_t>(i)]));
  }

  // No cycle: every walk over the graph must end. Depth first, iteratively,
  // over children and the nodes of a world's cells.
  enum : uint8_t { kNew, kOpen, kDone };
  // kNew is not yet reached, kOpen lies on the path being walked, and kDone has been walked to the
  // end without meeting a cycle.
  std::vector<uint8_t> state(static_cast<size_t>(count), kNew);
  auto successors = [&](int32_t i) {
    std::vector<int32_t> out = nodes[static_cast<size_t>(i)].block.children;
    // Nodes held in cells are not in the world's children list, so a cycle running through a cell
    // would be missed without them.
    for (const auto& cell : nodes[static_cast<size_t>(i)].block.cell_nodes) out.insert(out.end(), cell.begin(), cell.end());
    return out;
  };
  for (int32_t root = 0; root < count; ++root) {
    if (nodes[static_cast<size_t>(root)].free || state[static_cast<size_t>(root)] != kNew) continue;
    // Each stack entry holds a node's successors and the position of the next one to visit. path
    // holds the matching node indices and must be pushed and popped in step with it.
    std::vector<std::pair<std::vector<int32_t>, size_t>> stack;
    std::vector<int32_t> path;
    stack.emplace_back(successors(root), 0);
    path.push_back(root);
    state[static_cast<size_t>(root)] = kOpen;
    while (!stack.empty()) {
      auto& [next, at] = stack.back();
      if (at == next.size()) {
        state[static_cast<size_t>(path.back())] = kDone;
        path.pop_back();
        stack.pop_back();
        continue;
      }
      // The position moves on before anything is pushed. The emplace_back at the end of the loop
      // may move the stack's storage, after which next and at must not be used.
      int32_t c = next[at++];
      if (state[static_cast<size_t>(c)] == kOpen)
        return fail(format("node %d (%s) is its own ancestor", c, nodes[static_cast<size_t>(c)].record.desc));
      // Reaching a finished node again is no error: a node may have several parents. It is
      // skipped, so each node is expanded only once.
      if (state[static_cast<size_t>(c)] == kDone) continue;
      state[static_cast<size_t>(c)] = kOpen;
      path.push_back(c);
      stack.emplace_back(successors(c), 0);
    }
  }
  return true;
}
