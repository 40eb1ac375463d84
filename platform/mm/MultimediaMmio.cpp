// The RIFF reader over a memory file. Chunk sizes come from the file and are not trusted: the
// reader keeps its positions in 64 bits, never reads a header past the end of the memory, and
// searches a chunk only within its parent and the memory alike. A chunk whose size claims
// more bytes than the file has is still reported as the file says; its reader clamps.
#include <cstring>
#include <new>

#include "platform/mm/Multimedia.h"

namespace {

struct MemoryFile {
  const BYTE* data;
  uint64_t size;
  uint64_t position;
};

MemoryFile* FromHandle(HMMIO file) { return reinterpret_cast<MemoryFile*>(file); }

DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags) {
  if (!info) return nullptr;
  info->wErrorRet = MMSYSERR_NOERROR;
  if (name || info->fccIOProc != FOURCC_MEM || info->pIOProc || (flags & (MMIO_WRITE | MMIO_READWRITE)) ||
      !info->pchBuffer || info->cchBuffer < 0) {
    info->wErrorRet = MMSYSERR_INVALPARAM;
    return nullptr;
  }
  auto* file = new (std::nothrow) MemoryFile{reinterpret_cast<const BYTE*>(info->pchBuffer),
                                             static_cast<uint64_t>(info->cchBuffer), 0};
  if (!file) {
    info->wErrorRet = MMSYSERR_NOMEM;
    return nullptr;
  }
  return reinterpret_cast<HMMIO>(file);
}

MMRESULT mmioClose(HMMIO file, UINT flags) {
  if (!file) return MMSYSERR_INVALHANDLE;
  delete FromHandle(file);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO ck, LPCMMCKINFO parent, UINT flags) {
  MemoryFile* file = FromHandle(handle);
  if (!file || !ck) return MMSYSERR_INVALPARAM;
  uint64_t end = file->size;
  if (parent) {
    uint64_t parentEnd = static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize;
    if (parentEnd < end) end = parentEnd;
  }
  const bool wantForm = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
  const FOURCC wantId = (flags & MMIO_FINDRIFF) ? FOURCC_RIFF : (flags & MMIO_FINDLIST) ? FOURCC_LIST : ck->ckid;
  const FOURCC wantType = ck->fccType;
  uint64_t pos = file->position;
  while (pos + 8 <= end) {
    const BYTE* header = file->data + pos;
    FOURCC id = ReadDword(header);
    DWORD size = ReadDword(header + 4);
    bool isForm = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    if (isForm && pos + 12 <= end) type = ReadDword(header + 8);
    bool match = true;
    if (wantForm) {
      match = id == wantId && isForm && pos + 12 <= end && type == wantType;
    } else if (flags & MMIO_FINDCHUNK) {
      match = id == wantId;
    }
    if (match) {
      if (isForm && pos + 12 > end) break;  // the form type is missing
      ck->ckid = id;
      ck->cksize = size;
      ck->fccType = isForm ? type : 0;
      ck->dwDataOffset = static_cast<DWORD>(pos + 8);
      ck->dwFlags = 0;
      file->position = pos + (isForm ? 12 : 8);
      return MMSYSERR_NOERROR;
    }
    pos += 8 + static_cast<uint64_t>(size) + (size & 1);
  }
  file->position = end;
  return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO ck, UINT flags) {
  MemoryFile* file = FromHandle(handle);
  if (!file || !ck) return MMSYSERR_INVALPARAM;
  file->position = static_cast<uint64_t>(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1);
  return MMSYSERR_NOERROR;
}
