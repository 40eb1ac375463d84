/*
 * Moves a filter record between memory and its stored bytes one field at a time, so the struct's
 * own padding and the host's byte order do not reach the save.
 */
#include "scene/object/FilterRecordLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace filter_record_layout {

void Read(const BYTE* bytes, FilterRecord* out) {
  out->toneStrength = bytes[kToneStrength];
  out->toneRed = bytes[kToneRed];
  out->toneGreen = bytes[kToneGreen];
  out->toneBlue = bytes[kToneBlue];
  // The flags are taken as stored, not reduced to 0 or 1: a mono of 2 stays 2.
  out->reverse = le::GetI32(bytes + kReverse);
  out->mono = le::GetI32(bytes + kMono);
  out->negative = le::GetI32(bytes + kNegative);
  std::memcpy(out->partName, bytes + kPartName, FilterRecord::kNameSize);
  out->partName[FilterRecord::kNameSize - 1] = '\0';
  out->partX = le::GetI32(bytes + kPartX);
  out->partY = le::GetI32(bytes + kPartY);
}

void Write(const FilterRecord& record, BYTE* out) {
  out[kToneStrength] = record.toneStrength;
  out[kToneRed] = record.toneRed;
  out[kToneGreen] = record.toneGreen;
  out[kToneBlue] = record.toneBlue;
  le::PutI32(out + kReverse, record.reverse);
  le::PutI32(out + kMono, record.mono);
  le::PutI32(out + kNegative, record.negative);
  // Copies the whole field, so whatever follows the name's zero is stored as well.
  std::memcpy(out + kPartName, record.partName, FilterRecord::kNameSize);
  le::PutI32(out + kPartX, record.partX);
  le::PutI32(out + kPartY, record.partY);
}

}  // namespace filter_record_layout
