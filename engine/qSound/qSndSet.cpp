// Sound sets: creation, loading from the sound archives or loose wave files,
// unloading, lookups, and each sound's buffer with its cue table.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qClass/kwSound.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qSound/CQWaveFile.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlPath.h"

namespace {

// Indexed by the SoundLOD value.
const char* const kArchives[3] = {"soundsH.qbd", "soundsM.qbd", "soundsL.qbd"};

// The first of the three archives, from the detail level's own onwards, that
// opens; null when none does. A damaged one is said, and the next one tried;
// so is the want of all three.
std::unique_ptr<CQarFile> openArchive() {
  // Without a detail setting the search starts at the first archive. It wraps round, so level 1
  // tries M, then L, then H.
  int lod = qsnd.detail_level ? *qsnd.detail_level : 0;
  // A level outside the three has no archive of its own: start from the nearest.
  int start = lod < 0 ? 0 : (lod > 2 ? 2 : lod);
  for (int k = 0; k < 3; ++k) {
    const char* name = kArchives[(start + k) % 3];
    const char* path = qUtlFileExists(name) ? name : qUtlPathFind(qsnd.sound_path, name);
    if (!path) continue;
    const std::string found = path;
    auto archive = std::make_unique<CQarFile>();
    if (archive->OpenRead(found.c_str())) return archive;
    qErrFileFault(found.c_str(),
                  "the sound archive is damaged (its directory cannot be read): its sounds are not used");
  }
  // Named where the configuration looks first.
  std::string wanted = kArchives[start];
  if (const char* dirs = qRdrGetString(qsnd.config, "SOUND_PATH"); dirs && *dirs) {
    // Only the part before the first semicolon: "a;b" names the archive as a\soundsH.qbd at level
    // 0.
    const std::string first(dirs, std::strcspn(dirs, ";"));
    if (!first.empty()) wanted = first + "\\" + wanted;
  }
  const std::string why = std::string("missing, and so are ") + kArchives[(start + 1) % 3] + " and " +
                          kArchives[(start + 2) % 3] + ": the sounds are silent unless found as loose files";
  qErrFileFault(wanted.c_str(), why.c_str());
  return nullptr;
}

// A wave read whole that is no wave the device can take: said with the file
// that held it, and the sound stays silent.
void loadWave(QSndSound* s, CQWaveFile& wave, int loaded, const char* holder) {
  if (loaded && (!wave.format || !wave.data)) {
    const std::string why = holder ? std::string("the sound ") + s->file + " in it is damaged: it is silent"
                                   : std::string("the sound is damaged: it is silent");
    qErrFileFault(holder ? holder : wave.path, why.c_str());
  }
  // QSND_LOADED follows the buffer's success, because qSndFind goes by this flag. A damaged wave
  // also ends here with the flag cleared, since qSndCreateBuffer refuses a wave without format or
  // data.
  if (loaded && qSndCreateBuffer(s, &wave)) s->flags |= QSND_LOADED;
  else s->flags &= ~QSND_LOADED;
}

void releaseSounds(QSndSet* set) {
  for (int i = 0; i < set->count; ++i) qSndRelease(&set->sounds[i]);
}

// The sounds are released while their array still exists, since qSndRelease works on the records
// in it.
void freeSet(QSndSet* set) {
  releaseSounds(set);
  qUtlFree(set->sounds);
  qUtlFree(set->name);
  delete set;
}

// Frees the device buffer only; the voice record belongs to the sound (primary) or is freed by
// qSndRelease (duplicate). The null tells later calls that there is no buffer.
void freeVoiceBuffer(QSndVoice* voice) {
  platDSBufferRelease(voice->buffer);
  voice->buffer = nullptr;
}

}  // namespace

QSndSet* qSndCreateSet(const char* name, int count) {
  QSND_GUARD;
  auto* set = new QSndSet{};
  set->name = name ? qUtlStrDup(name) : nullptr;
  set->count = count > 0 ? count : 0;
  // Zeroed records are sounds (kind 0) with no buffer, cues or duplicates. A set of 0 still gets
  // one record allocated, but the loops go by count and do not reach it.
  set->sounds = static_cast<QSndSound*>(qUtlCalloc(set->count > 0 ? set->count : 1, sizeof(QSndSound)));
  qsnd.sets.push_back(set);
  return set;
}

// Two passes: the archive first, then loose files for whatever is still not loaded, so a loose
// file can also stand in for a damaged archive entry. The set counts as loaded even when some of
// its sounds failed, and a second call returns 0 until qSndUnloadSet.
int qSndLoadSet(const char* name) {
  QSND_GUARD;
  QSndSet* set = qSndFindSet(name);
  if (!set || set->loaded) return 0;
  // Marks sounds whose wave was found somewhere, even if it then failed to load, so that the last
  // loop reports only those that are really absent.
  std::vector<char> found(static_cast<size_t>(set->count), 0);
  std::string archive_name;
  if (qsnd.use_archives) {
    if (std::unique_ptr<CQarFile> archive = openArchive()) {
      archive_name = archive->file_name;
      for (int i = 0; i < set->count; ++i) {
        QSndSound* s = &set->sounds[i];
        if ((s->flags & QSND_LOADED) || !s->file) continue;
        CQWaveFile wave(s->file, 0);
        found[i] = wave.ReadArchive(archive.get()) ? 1 : 0;
        loadWave(s, wave, found[i], archive->file_name);
      }
      archive->Close();
    }
  }
  for (int i = 0; i < set->count; ++i) {
    QSndSound* s = &set->sounds[i];
    if ((s->flags & QSND_LOADED) || !s->file) continue;
    const char* path = qUtlPathFind(qsnd.sound_path, s->file);
    if (!path) continue;
    // Set before the file is read: the file exists, so a bad one must not be reported as missing
    // as well.
    found[i] = 1;
    CQWaveFile wave(path, 1);
    loadWave(s, wave, wave.loaded, nullptr);
  }
  // An archive that lacks a wave of the configuration (a damaged directory
  // loses its names): said, the sound silent. Without any archive its own
  // fault has said it.
  for (int i = 0; i < set->count && !archive_name.empty(); ++i) {
    const QSndSound* s = &set->sounds[i];
    if (found[i] || !s->file) continue;
    qErrFileFault(archive_name.c_str(),
                  (std::string("holds no ") + s->file + ", nor is it a loose file: the sound is silent").c_str());
  }
  set->loaded = 1;
  return 1;
}

int qSndUnloadSet(const char* name) {
  QSND_GUARD;
  QSndSet* set = qSndFindSet(name);
  if (!set || !set->loaded) return 0;
  // Buffers and cues go, but the records stay with their file and name, so that qSndLoadSet can
  // fill them again.
  releaseSounds(set);
  set->loaded = 0;
  return 1;
}

QSndSet* qSndFindSet(const char* name) {
  QSND_GUARD;
  if (!name) return nullptr;
  for (QSndSet* set : qsnd.sets)
    if (set->name && std::strcmp(set->name, name) == 0) return set;
  return nullptr;
}

QSndSound* qSndFind(const char* name) {
  QSND_GUARD;
  if (!qsnd.device_open || !name) return nullptr;
  for (QSndSet* set : qsnd.sets)
    for (int i = 0; i < set->count; ++i) {
      QSndSound* s = &set->sounds[i];
      // Unloaded sounds are passed over, so a later set's loaded sound of the same name can still
      // be found.
      if ((s->flags & QSND_LOADED) && s->name && std::strcmp(s->name, name) == 0) return s;
    }
  return qSndFindGroup(name);
}

void qSndSetUseArchives(int use) {
  QSND_GUARD;
  qsnd.use_archives = use;
}

int qSndCreateBuffer(QSndSound* sound, CQWaveFile* wave) {
  QSND_GUARD;
  if (!sound || sound->kind != 0 || !wave) return 0;
  const char* path = wave->path ? wave->path : "";
  if (!qsnd.device || !wave->format || !wave->data) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error creating sound buffer ( %s )", path);
    return 0;
  }
  PlatDSBufferDesc desc;
  desc.size = 20;
  // Pan control is asked for only on 3D sounds, and frequency control only with QSND_FREQUENCY.
  desc.flags = (sound->flags & QSND_3D) ? PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN : PLAT_DSBCAPS_CTRLVOLUME;
  if (sound->flags & QSND_FREQUENCY) desc.flags |= PLAT_DSBCAPS_CTRLFREQUENCY;
  // PURGEABLE is tested first and so wins when HARDWARE is set too.
  if (sound->flags & QSND_PURGEABLE) desc.flags |= PLAT_DSBCAPS_LOCSOFTWARE;
  else if (sound->flags & QSND_HARDWARE) desc.flags |= PLAT_DSBCAPS_STATIC;
  if (sound->flags & QSND_STREAMED) desc.flags |= PLAT_DSBCAPS_GETCURRENTPOSITION2;
  desc.buffer_bytes = wave->data_size;
  desc.format = wave->format;
  // A buffer kept from a failed earlier load would be lost under the new one.
  if (sound->voice.buffer) freeVoiceBuffer(&sound->voice);
  int32_t r = platDSCreateSoundBuffer(qsnd.device, desc, &sound->voice.buffer);
  if (r != DS_OK) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error creating sound buffer ( %s )", path);
    qSndDsError(r, __FILE__, __LINE__);
    sound->voice.buffer = nullptr;
    return 0;
  }
  sound->voice.kind = 0;
  // Leads from a voice back to its sound; _qSndQueueDropSound compares it to drop a queued voice.
  sound->voice.owner = sound;
  PlatDSBuffer* buffer = sound->voice.buffer;
  uint32_t status = 0;
  // qSndDsError gives 1 for success, so the negation means failure. From here on a failure leaves
  // the buffer in the voice, where the next load or qSndRelease frees it.
  if (!qSndDsError(platDSBufferGetStatus(buffer, &status), __FILE__, __LINE__)) return 0;
  // A lost buffer has to be restored before it can be locked.
  if ((status & PLAT_DSBSTATUS_BUFFERLOST) && !qSndDsError(platDSBufferRestore(buffer), __FILE__, __LINE__))
    return 0;
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The buffer holds whole frames, so it may be a little shorter than the data.
  if (!qSndDsError(platDSBufferLock(buffer, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER), __FILE__,
                   __LINE__))
    return 0;
  // Both copies are held to the wave's size and to the region locked. With 1001 bytes of data and
  // a 1000-byte buffer, n1 is 1000 and the last byte is left out. The second region gets at most
  // what the first left over, and nothing when its pointer is null.
  n1 = n1 < wave->data_size ? n1 : wave->data_size;
  std::memcpy(p1, wave->data, n1);
  n2 = p2 && n2 ? (n2 < wave->data_size - n1 ? n2 : wave->data_size - n1) : 0;
  if (n2) std::memcpy(p2, wave->data + n1, n2);
  if (!qSndDsError(platDSBufferUnlock(buffer, p1, n1, p2, n2), __FILE__, __LINE__) ||
      !qSndDsError(platDSBufferSetCurrentPosition(buffer, 0), __FILE__, __LINE__))
    return 0;
  // The tables of an earlier load go before the new count is stored.
  qUtlFree(sound->cue_times);
  qUtlFree(sound->cue_deadlines);
  sound->cue_times = sound->cue_deadlines = nullptr;
  sound->cue_count = wave->cue_count;
  if (sound->cue_count > 0) {
    // One slot more than the wave has cues, for the total length. Two cues give three entries, and
    // cue_count becomes 3 below. A sound without cues gets no tables, and so no stored length.
    sound->cue_times = static_cast<float*>(qUtlCalloc(sound->cue_count + 1, sizeof(float)));
    sound->cue_deadlines = static_cast<float*>(qUtlCalloc(sound->cue_count + 1, sizeof(float)));
    float rate = static_cast<float>(wave->format->samples_per_sec);
    // Cue positions are in sample frames: 11025 at 22050 Hz is 0.5 seconds.
    for (int i = 0; i < sound->cue_count; ++i)
      sound->cue_times[i] = static_cast<float>(wave->CuePosition(i)) / rate;
    // A zero byte rate in the header would make the length infinite.
    uint32_t per_second = wave->format->avg_bytes_per_sec
                              ? wave->format->avg_bytes_per_sec
                              : wave->format->samples_per_sec * wave->format->block_align;
    sound->cue_times[sound->cue_count] = static_cast<float>(wave->data_size) / static_cast<float>(per_second);
    ++sound->cue_count;
  }
  // A callback does not outlast a reload; it has to be set again after the buffer is made.
  sound->cue_callback = nullptr;
  return 1;
}

int qSndRelease(QSndSound* sound) {
  QSND_GUARD;
  if (!sound || sound->kind != 0) return 0;
  // Comes before anything is freed: _qSndQueueDropSound reads the owner of the queued voice, which
  // may be one of the duplicates freed below.
  _qSndForgetSound(sound);
  qUtlFree(sound->cue_times);
  qUtlFree(sound->cue_deadlines);
  sound->cue_times = sound->cue_deadlines = nullptr;
  sound->cue_count = 0;
  qUtlFree(sound->high_file);
  qUtlFree(sound->med_file);
  qUtlFree(sound->low_file);
  sound->high_file = sound->med_file = sound->low_file = nullptr;
  // Duplicates are separate allocations, so both buffer and record are freed; the primary voice
  // lies inside the sound and loses only its buffer.
  for (int i = 0; i < sound->dup_count; ++i) {
    freeVoiceBuffer(sound->dups[i]);
    qUtlFree(sound->dups[i]);
  }
  qUtlFree(sound->dups);
  sound->dups = nullptr;
  sound->dup_count = 0;
  if (sound->voice.buffer) {
    freeVoiceBuffer(&sound->voice);
    sound->flags &= ~QSND_LOADED;
  }
  return 1;
}

void _qSndFreeAllSets() {
  for (QSndSet* set : qsnd.sets) freeSet(set);
  qsnd.sets.clear();
  // Snapshots keep plain pointers to sounds; the new number makes resolve reject them before it
  // follows one into a freed set.
  ++qsnd.sets_generation;
}

void _qSndForgetSound(QSndSound* sound) {
  kwSoundForget(sound);
  _qSndQueueDropSound(sound);
  _qSndCueForget(sound);
  _qSndGroupDropSound(sound);
  _qSndFadeDropSound(sound);
}
