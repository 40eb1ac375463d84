#include "game/app/ArchiveSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/archive/CArchiveFile.h"
#include "framework/archive/CArchiveWriter.h"
#include "game/app/CGameApp.h"
#include "game/testing/GameArchiveFixture.h"
#include "platform/base/TestMode.h"

namespace {

using Bytes = GameArchiveFixture::Bytes;

// The member every archive of these tests holds: its own file name, so a member found in
// the wrong archive shows.
std::string Probe(const char* archive) { return std::string(archive) + ".probe"; }

// The key the archive is not written with: the other key of the set.
const char* OtherKey(const char* key) {
  return key == archive_keys::kArchiveKey ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey;
}

// Writes `archive` into the start-up folder with `key`, holding its probe.
void Write(const GameArchiveFixture& files, const char* archive, const char* key) {
  CArchiveWriter writer;
  writer.SetKey(key);
  const std::string probe = Probe(archive);
  const Bytes bytes(probe.begin(), probe.end());
  ASSERT_EQ(writer.Add(probe.c_str(), bytes.data(), bytes.size()), CArchiveWriter::kOk);
  Bytes built;
  ASSERT_EQ(writer.Build(built), CArchiveWriter::kOk);
  files.WriteFile(archive, built);
}

// Every archive the set marks opened, with its key, except `wrongKey` (written with the
// other key); the archives marked not opened are left out.
void WriteSet(const GameArchiveFixture& files, const std::string& wrongKey = "") {
  for (const archive_set::Archive& a : archive_set::kMainArchives) {
    if (a.opened) Write(files, a.name, a.name == wrongKey ? OtherKey(a.key) : a.key);
  }
  for (const archive_set::Archive& a : archive_set::kContentArchives) {
    Write(files, a.name, a.name == wrongKey ? OtherKey(a.key) : a.key);
  }
}

// Whether start-up read each archive of the set through its key: its probe is found where the
// program looks, in the set's order.
std::vector<std::string> ArchivesWithoutTheirProbe(CGameApp& app) {
  std::vector<std::string> missing;
  for (int i = 0; i < archive_set::kMainArchiveCount; ++i) {
    const archive_set::Archive& a = archive_set::kMainArchives[i];
    if (a.opened && !app.GetMainArchive(i)->Exists(Probe(a.name).c_str())) missing.push_back(a.name);
  }
  for (int i = 0; i < archive_set::kContentArchiveCount; ++i) {
    const archive_set::Archive& a = archive_set::kContentArchives[i];
    if (!app.GetContentArchive(i)->Exists(Probe(a.name).c_str())) missing.push_back(a.name);
  }
  return missing;
}

class ArchiveSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }

  GameArchiveFixture m_files;
};

TEST_F(ArchiveSetTest, StartUpOpensEveryArchiveTheSetMarksOpenedWithItsKey) {
  WriteSet(m_files);
  CGameApp app;
  // The archives marked not opened are absent: start-up must not miss them.
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ArchivesWithoutTheirProbe(app), std::vector<std::string>{});
}

TEST_F(ArchiveSetTest, AnArchiveWrittenWithTheOtherKeyIsNotRead) {
  // The layout archive's key differs from the others', so each key of the set is the one the
  // program reads that archive with.
  for (const char* archive : {"msg.arc", "sys.arc", "se.arc"}) {
    SCOPED_TRACE(archive);
    GameArchiveFixture files(std::string("wrong-") + archive);
    WriteSet(files, archive);
    CGameApp app;
    ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
    EXPECT_EQ(ArchivesWithoutTheirProbe(app), std::vector<std::string>{archive});
  }
}

}  // namespace
