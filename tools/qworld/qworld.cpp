// qworld: prints a world file as text, so that a world can be inspected and
// two worlds diffed.
//   qworld dump FILE   the header, the texture, material and model sections,
//                      then every record of the node pool: free ones with
//                      their next free record, nodes with their class, name,
//                      flags, fields, class record, links and cells
// Exits 1 when the file does not hold together (the reason is the last line)
// and 2 on a usage error.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qClass/kClsFormat.h"

namespace {

// Prints one world file to standard output in a fixed order: header, textures, materials, models,
// nodes. dump() parses the whole file into an image and also reads the header by itself, so the
// header can still be shown when the rest does not parse. The texture, material and model printers
// read raw bytes, each from its own offset up to the offset of the next section, while the nodes
// come from the parsed image. The consistency check runs last, so its error follows a complete
// dump.
const char* className(int class_type) {
  static const char* const kNames[] = {"node",   "camera", "world", "window", "display", "object3d",
                                       "lod",    "seq",    "animate", "light", "sound",  "switch"};
  return class_type >= 0 && class_type < KW_CLASS_COUNT ? kNames[class_type] : "unknown";
}

// Each number brings its own leading space, so callers print a label such as "lights:" directly
// before it and an empty list adds nothing.
std::string indices(const std::vector<int32_t>& list) {
  std::string out;
  for (int32_t i : list) out += " " + std::to_string(i);
  return out;
}

// The bytes of one section, as the header places it.
QUtlByteReader section(const std::vector<uint8_t>& file, int64_t begin, int64_t end) {
  // Offsets that do not fit the file give an empty reader, and the callers then stop on their own
  // size checks. The 64-bit comparison keeps a negative offset from turning into a huge one.
  if (begin < 0 || end < begin || end > static_cast<int64_t>(file.size())) return {};
  return QUtlByteReader(file.data() + begin, static_cast<size_t>(end - begin));
}

void dumpTextures(const std::vector<uint8_t>& file, const KClsHeader& h) {
  std::printf("textures %d\n", h.texture_count);
  QUtlByteReader in = section(file, h.texture_offset, h.material_offset);
  // The header's count is not trusted alone: the loop also stops when less than a full record
  // remains.
  for (int i = 0; i < h.texture_count && in.remaining() >= KCLS_TEXTURE_RECORD_SIZE; ++i) {
    in.skip(8);  // the writer's image and texture words
    std::string name = in.get_fixed_string(20);
    int32_t state = in.get_i32();
    int32_t next = in.get_i32();
    std::printf("texture %d name=\"%s\" state=%d next=%d\n", i, name.c_str(), state, next);
  }
}

// The records on a list threaded through the records themselves, from its
// head, each once.
template <typename Next>
std::vector<int32_t> chain(int32_t head, int32_t count, Next next) {
  std::vector<int32_t> out;
  std::set<int32_t> seen;
  // The set ends a list that runs in a circle: with head 2 and links 2 to 0 and 0 to 2, the result
  // is 2, 0. A negative or too large index ends it as well.
  for (int32_t i = head; i >= 0 && i < count && seen.insert(i).second; i = next(i)) out.push_back(i);
  return out;
}

// The material section: the pool header, then each used record with its
// cycle record (from the pool, in used-list order).
void dumpMaterials(const std::vector<uint8_t>& file, const KClsHeader& h) {
  QUtlByteReader in = section(file, h.material_offset, h.model_offset);
  std::printf("materials %zu bytes", in.size());
  // Separate declarators are evaluated from left to right, so the reads follow the file order. As
  // arguments of one call their order would not be fixed.
  const uint32_t size = in.get_u32(), used = in.get_u32();
  const int32_t free_head = in.get_i32(), used_head = in.get_i32();
  constexpr size_t kRecord = 44, kCycle = 28;
  // Records link to each other by signed 16-bit indices, which reach no further than 32767. The
  // limit also keeps the product with the record size small.
  if (!in.ok() || size > 32767 || in.remaining() < size * kRecord) {
    std::printf(" (no material pool)\n");
    return;
  }
  std::printf(" size=%u used=%u free_head=%d used_head=%d\n", size, used, free_head, used_head);
  const size_t records = in.pos();
  // Works on a copy of the reader, so looking at a record does not move the position of in.
  auto at = [&](int32_t i) {
    QUtlByteReader r = in;
    r.seek(records + static_cast<size_t>(i) * kRecord);
    return r;
  };
  // The cycle records start right behind the pool. From here on in moves through them only, while
  // the material records are read through at().
  in.seek(records + size * kRecord);
  for (int32_t i : chain(used_head, static_cast<int32_t>(size), [&](int32_t k) {
         QUtlByteReader r = at(k);
         // The next link is the last two bytes of the 44-byte record, at offset 42.
         r.skip(42);
         return static_cast<int32_t>(r.get_i16());
       })) {
    QUtlByteReader r = at(i);
    const uint16_t flags = r.get_u16(), colour = r.get_u16();
    const float red = r.get_f32(), green = r.get_f32(), blue = r.get_f32();
    const int32_t texture = r.get_i32(), extra = r.get_i32();
    const float a = r.get_f32(), b = r.get_f32();
    const int32_t soil = r.get_i32();
    r.skip(4);
    const int16_t prev = r.get_i16(), next = r.get_i16();
    // Nine significant digits tell any two different floats apart, so a diff shows even a change
    // in the last bit. The texture index is printed only when flag 0x0100 is set, otherwise as -1.
    std::printf("material %d flags=0x%x colour=0x%x rgb=(%.9g %.9g %.9g) texture=%d extra=%d params=(%.9g %.9g) "
                "soil=%d prev=%d next=%d",
                i, flags, colour, red, green, blue, (flags & 0x0100) ? texture : -1, extra, a, b, soil, prev, next);
    // Cycle records carry no index. They match their materials only because both are taken in
    // used-list order, so each flagged material must consume exactly its own: 28 bytes and then
    // one word per frame.
    if ((flags & 0x0400) && in.remaining() >= kCycle) {
      const int32_t loop = in.get_i32(), last = in.get_i32();
      const float position = in.get_f32(), speed = in.get_f32();
      const int32_t frames = in.get_i32(), added = in.get_i32();
      in.skip(4);
      std::printf(" cycle=(loop=%d last_frame=%d position=%.9g speed=%.9g frames=%d added=%d)", loop, last, position,
                  speed, frames, added);
      // Stops at the end of the section even if the frame count promises more.
      for (int32_t f = 0; f < frames && in.remaining() >= 4; ++f) std::printf(" %d", in.get_i32());
    }
    std::printf("\n");
  }
}

// The model section: the pool header and each record in use (not on the
// free chain), its bodies summed up by their counts.
void dumpModels(const std::vector<uint8_t>& file, const KClsHeader& h) {
  QUtlByteReader in = section(file, h.model_offset, h.node_offset);
  std::printf("models %zu bytes", in.size());
  const uint32_t size = in.get_u32(), used = in.get_u32();
  const int32_t free_head = in.get_i32();
  constexpr size_t kRecord = 88;
  // The product is taken in 64 bits, so that a huge size cannot wrap around and pass the test.
  if (!in.ok() || in.remaining() < static_cast<uint64_t>(size) * kRecord) {
    std::printf(" (no model pool)\n");
    return;
  }
  std::printf(" size=%u used=%u free_head=%d\n", size, used, free_head);
  const size_t records = in.pos();
  // Reads one word of a record through a copy of the reader, leaving in where it is.
  auto word = [&](int32_t i, size_t offset) {
    QUtlByteReader r = in;
    r.seek(records + static_cast<size_t>(i) * kRecord + offset);
    return r.get_i32();
  };
  // This pool's header has no used list, so the records in use are those the free chain does not
  // reach. The link shares the last word of the record, offset 84, which is printed as body for a
  // record in use.
  const auto free = chain(free_head, static_cast<int32_t>(size), [&](int32_t k) { return word(k, 84); });
  const std::set<int32_t> is_free(free.begin(), free.end());
  for (int32_t i = 0; i < static_cast<int32_t>(size); ++i) {
    if (is_free.count(i)) continue;
    QUtlByteReader r = in;
    r.seek(records + static_cast<size_t>(i) * kRecord);
    int32_t counts[8];
    // Fills the array in file order; the print below relies on that for kind, flags, refs and the
    // five sizes.
    for (int32_t& c : counts) c = r.get_i32();
    const float morph = r.get_f32(), scroll_1 = r.get_f32(), scroll_2 = r.get_f32();
    const uint32_t extra = r.get_u32();
    r.skip(20);
    const float cx = r.get_f32(), cy = r.get_f32(), cz = r.get_f32(), radius = r.get_f32();
    const int32_t body = r.get_i32();
    std::printf("model %d kind=%d flags=0x%x refs=%d polygons=%d vertices=%d normals=%d morphs=%d lights=%d "
                "morph_factor=%.9g scroll=(%.9g %.9g) extra=0x%x centre=(%.9g %.9g %.9g) radius=%.9g body=%d\n",
                i, counts[0], static_cast<uint32_t>(counts[1]), counts[2], counts[3], counts[4], counts[5], counts[6],
                counts[7], morph, scroll_1, scroll_2, extra, cx, cy, cz, radius, body);
  }
}

void dumpNodes(const KClsFileImage& image) {
  std::printf("nodes %d free_head=%d\n", image.header.node_count, image.header.free_head);
  for (size_t i = 0; i < image.nodes.size(); ++i) {
    const KClsNodeImage& n = image.nodes[i];
    const KClsNodeRecord& r = n.record;
    if (n.free) {
      // The link is only part of the word, so it is masked before the comparison with the end
      // mark, which is printed as -1.
      const uint32_t next = r.free_link & KW_FREE_LINK_MASK;
      std::printf("node %zu free next=%d\n", i, next == KW_FREE_LINK_END ? -1 : static_cast<int>(next));
      continue;
    }
    std::printf("node %zu %s \"%s\"\n  %s\n", i, className(r.class_type), r.desc, kClsDescribeRecord(r).c_str());
    const KClsBlock& b = n.block;
    // A class without fields of its own gives an empty text and gets no line.
    if (std::string fields = kClsDescribeClassRecord(b); !fields.empty())
      std::printf("  %s: %s\n", className(r.class_type), fields.c_str());
    if (r.class_type == KW_CLASS_WORLD) {
      std::printf("  lights:%s\n  sounds:%s\n", indices(b.lights).c_str(), indices(b.sounds).c_str());
      // std::get throws unless the record holds a World, so this must stay inside the class test.
      // Cells are stored row by row: with 4 columns, index 6 is printed as cell 2,1.
      const int32_t columns = std::get<World>(b.record).columns;
      for (size_t k = 0; k < b.cells.size(); ++k)
        std::printf("  cell %d,%d: %s nodes:%s\n", static_cast<int>(k % static_cast<size_t>(columns)),
                    static_cast<int>(k / static_cast<size_t>(columns)), kClsDescribeCell(b.cells[k]).c_str(),
                    indices(b.cell_nodes[k]).c_str());
    }
    if (r.class_type == KW_CLASS_LIGHT || r.class_type == KW_CLASS_SOUND)
      std::printf("  worlds:%s\n", indices(b.worlds).c_str());
    for (const KClsSeqEntry& e : b.entries) std::printf("  entry %d %.9g\n", e.child, e.duration);
    if (n.has_block) std::printf("  block at %u\n", n.block_offset);
    std::printf("  parents:%s\n  children:%s\n", indices(b.parents).c_str(), indices(b.children).c_str());
  }
}

int dump(const char* path) {
  std::vector<uint8_t> file;
  // The only failure reported on standard error, since nothing has been printed yet; the later
  // ones go to standard output with the dump.
  if (!platReadFile(path, file)) {
    std::fprintf(stderr, "qworld: %s: cannot read\n", path);
    return 1;
  }
  KClsFileImage image;
  std::string error;
  // The result is kept rather than acted on at once, so that the header is printed before a parse
  // error.
  const bool parsed = kClsParse(file, &image, &error);
  QUtlByteReader in(file.data(), file.size());
  KClsHeader header;
  if (!kClsGetHeader(in, &header)) {
    std::printf("error: %s\n", error.c_str());
    return 1;
  }
  std::printf("header %s\n", kClsDescribeHeader(header).c_str());
  if (!parsed) {
    std::printf("error: %s\n", error.c_str());
    return 1;
  }
  dumpTextures(file, header);
  dumpMaterials(file, header);
  dumpModels(file, header);
  dumpNodes(image);
  // Runs after the printing, so a file that parses but is inconsistent is shown in full and the
  // reason is the last line.
  if (!kClsCheck(image, &error)) {
    std::printf("error: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The argument count is tested first, so argv[1] and argv[2] exist when they are read.
  if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
  std::fprintf(stderr, "usage: qworld dump FILE\n");
  return 2;
}
