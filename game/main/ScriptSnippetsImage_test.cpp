// Image commands as a player meets them: each snippet is the script a game starts at, run
// through the program's own frames; the objects it leaves and the frames it draws are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "scene/object/CObjectManager.h"

namespace {

std::string Sj(const char* text) { return text; }

// The four colours differ, so one back-buffer pixel tells which picture lies on top there. The
// full-screen animation frames f0.bmp and f1.bmp reuse kOther and kBox.
constexpr picture_test::Rgb kBg{200, 0, 0};
constexpr picture_test::Rgb kChr{0, 0, 200};
constexpr picture_test::Rgb kOther{0, 160, 0};
constexpr picture_test::Rgb kBox{240, 240, 0};
constexpr int kChrWidth = 100;
constexpr int kChrHeight = 400;

// Packs the snippet's script as main.txt together with the pictures, the animation table and the
// variable list that the snippets share, so a script may name just these files.
snippet::GameFiles Files(const std::string& script) {
  snippet::GameFiles files;
  files.scripts = {{"main.txt", GameArchiveFixture::ToBytes(script)}};
  files.pictures = {{"bg.bmp", snippet::Flat(800, 600, kBg)},
                    {"chr.bmp", snippet::Flat(kChrWidth, kChrHeight, kChr)},
                    {"other.bmp", snippet::Flat(kChrWidth, kChrHeight, kOther)},
                    {"box.bmp", snippet::Flat(100, 100, kBox)},
                    {"f0.bmp", snippet::Flat(800, 600, kOther)},
                    {"f1.bmp", snippet::Flat(800, 600, kBox)}};
  files.tables = {{"anim.csv", GameArchiveFixture::ToBytes("no,time,picture\r\n0,3,f0.bmp\r\n1,3,f1.bmp\r\n")}};
  // The scripts set done to 1 right after the command under test. Frame callbacks poll it to learn
  // that the script has gone on, and checks read it at the end.
  files.variables = "type,name,value,min,max\r\nINT,done,0,0,1\r\n";
  return files;
}

// Moving a byte d toward s by weight a, as every blend of the display does.
int TableBlend(int d, int s, int a) { return a * s / 255 + d - a * d / 255; }

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
// The pointer is dereferenced as it comes, so n must name an object the game has. The tests ask
// for 0 to 4, the five that <ImageCreate 5> makes.
ImageObjectRecord& Object(CGameApp& app, int n) { return *Game(app).GetImageObject(n); }
int Done(CGameApp& app) { return app.GetVariableManager().GetNumber("done"); }

// One snippet: the script (main.txt), whether it runs in skip mode, and what it must leave.
// Each frame's callback may watch the game as it goes (answering true to go on).
struct Case {
  const char* name;
  std::string script;
  bool skip;
  // May be nullptr where only the final state matters; Play hands it on, which leaves run.frame as
  // empty as in a Run that never sets it.
  std::function<bool(CGameApp&, int)> frame;
  std::function<void(CGameApp&)> check;
};

// Builds a new game for the case, so no object, priority or variable carries over from the case
// before. What does carry over is the locals of a test that its callbacks capture by reference.
void Play(const Case& c) {
  SCOPED_TRACE(c.name);
  snippet::Game game(Files(c.script));
  ASSERT_TRUE(game.IsWritten());
  snippet::Run run;
  run.skip = c.skip;
  run.frame = c.frame;
  run.check = [&](CGameApp& app) {
    c.check(app);
    // Holds for every snippet on top of its own check: an error log that mentions ImageLoad fails
    // the case and is printed, so a picture that was reported as not loaded can't hide behind the
    // other results.
    EXPECT_EQ(game.ErrorLog().find("ImageLoad"), std::string::npos) << game.ErrorLog();
  };
  EXPECT_TRUE(game.Play(run));
}

// Common start of the snippets: objects 0 to 4, with the red background on object 0. Later
// commands count on these numbers.
const std::string kScene = "<ImageCreate 5>\r\n<ImageLoad 0,bg.bmp,0,0>\r\n";
// Brings the scene to the screen before pixels are read. The pendulum and kept-angle snippets
// leave it out because they read only the object's rotation record.
const std::string kShow = "<Update Cross,100>\r\n";

TEST(ScriptSnippetsImage, PlacementsAndPositions) {
  const Case cases[] = {
      {"a placement word puts the picture on the bottom centre and swaps priorities",
       kScene + "<ImageLoad 2,other.bmp,350,200>\r\n" + Sj(u8"<ImageLoad 1,chr.bmp,中,2>\r\n"_sj) + kShow + "<KW>\r\n",
       false, nullptr,
       [](CGameApp& app) {
         // The picture is centred on the 800 x 600 scene and stands on its lower edge: x = 400 -
         // 50 = 350 and y = 600 - 400 = 200. That is exactly where object 2 was loaded, so the two
         // overlap fully and only the priority decides which one is seen.
         EXPECT_EQ(Object(app, 1).x, 400 - kChrWidth / 2);
         EXPECT_EQ(Object(app, 1).y, 600 - kChrHeight);
         EXPECT_EQ(Object(app, 1).priority, 2);
         // Object 1 asked for priority 2, which object 2 held, so object 2 must take over the 1
         // that object 1 gave up.
         EXPECT_EQ(Object(app, 2).priority, 1);
         // Object 2 stood on top at the same place before the swap; now object 1 does.
         EXPECT_EQ(snippet::BackPixel(app, 400, 250), snippet::Rgb(kChr));
         // Ten pixels left of the picture's edge at 350, so a picture placed too far left would
         // show here.
         EXPECT_EQ(snippet::BackPixel(app, 340, 250), snippet::Rgb(kBg));
       }},
      {"a kept x moves only y", kScene + "<ImageLoad 1,chr.bmp,50,60>\r\n<ImagePos 1,-,100>\r\n" + kShow + "<KW>\r\n",
       false, nullptr,
       [](CGameApp& app) {
         EXPECT_EQ(Object(app, 1).x, 50);
         EXPECT_EQ(Object(app, 1).y, 100);
         // Object 1 first stood at y 60 and would cover this point; after the move its top edge is
         // at 100, so 95 shows the background and 105 the picture. The point at x 45 below does
         // the same for the left edge, which stays at 50.
         EXPECT_EQ(snippet::BackPixel(app, 60, 95), snippet::Rgb(kBg));
         EXPECT_EQ(snippet::BackPixel(app, 60, 105), snippet::Rgb(kChr));
         EXPECT_EQ(snippet::BackPixel(app, 45, 105), snippet::Rgb(kBg));
       }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsImage, ImageMoveWaitsItsFramesOrJumpsInSkipModeAndAMissingObjectChangesNothing) {
  // The clock when the mover started and when the script went on after the wait.
  DWORD moveStart = 0, moveEnd = 0;
  int moveStartFrame = 0, doneFrame = 0;
  int maxActive = 0;
  // The dash keeps x at 50, 400 is the target y, and ON makes the script wait for the 30 frames.
  // Since done is set only after that wait, it marks the wait's end.
  const std::string move =
      kScene + "<ImageLoad 1,box.bmp,50,60>\r\n" + kShow + "<ImageMove 1,30,-,400,ON>\r\n" + "<Mov done,1>\r\n<KW>\r\n";
  const Case cases[] = {
      {"the mover reaches y 400 over 30 frames and the script waits 1000 ms", move, false,
       [&](CGameApp& app, int frame) {
         if (!moveStart && Object(app, 1).positionMover.active) {
           moveStart = timeGetTime();
           moveStartFrame = frame;
         }
         if (!moveEnd && Done(app)) {
           moveEnd = timeGetTime();
           doneFrame = frame;
         }
         // Runs on until three frames past the one that saw done, so the pixels are read from a
         // screen drawn after the mover has arrived.
         return !moveEnd || frame < doneFrame + 3;
       },
       [&](CGameApp& app) {
         ASSERT_NE(moveStart, 0u);
         ASSERT_NE(moveEnd, 0u);
         // The wait is timed on the clock, 1000 ms, seen at the frames' 33 ms grain.
         EXPECT_GE(moveEnd - moveStart, 1000u - 34u);
         // Start and end are both noticed only when a frame comes round, so the measured time may
         // fall about one frame short of 1000 ms or run about two frames over.
         EXPECT_LE(moveEnd - moveStart, 1000u + 67u);
         EXPECT_EQ(Object(app, 1).x, 50);
         EXPECT_EQ(Object(app, 1).y, 400);
         EXPECT_EQ(Object(app, 1).positionMover.active, 0);
         // The box is 100 high and now covers y 400 to 499: 395 is just above it, 405 inside it,
         // and 65 lies where it stood at the start.
         EXPECT_EQ(snippet::BackPixel(app, 60, 395), snippet::Rgb(kBg));
         EXPECT_EQ(snippet::BackPixel(app, 60, 405), snippet::Rgb(kBox));
         EXPECT_EQ(snippet::BackPixel(app, 60, 65), snippet::Rgb(kBg));
       }},
      {"in skip mode the object is there at once and the script goes on in the same frame", move, true,
       [&](CGameApp& app, int) {
         // Keeps the highest value over the whole run, so a mover that was active in even one
         // observed frame fails the check at the end.
         maxActive = std::max(maxActive, Object(app, 1).positionMover.active);
         return true;
       },
       [&](CGameApp& app) {
         EXPECT_EQ(maxActive, 0);
         EXPECT_EQ(Done(app), 1);
         EXPECT_EQ(Object(app, 1).x, 50);
         EXPECT_EQ(Object(app, 1).y, 400);
         EXPECT_EQ(Game(app).IsTimedWaitActive(), 0);
         EXPECT_EQ(snippet::BackPixel(app, 60, 405), snippet::Rgb(kBox));
       }},
      {"a missing object answers no object and the runner goes on",
       kScene + "<ImageLoad 1,box.bmp,50,60>\r\n<ImageMove 9,30,0,0,ON>\r\n<Mov done,1>\r\n<KW>\r\n", false,
       [&](CGameApp& app, int) {
         // Starts again in each frame and takes the highest value over the five objects, so the
         // command for object 9 must not have set another object moving.
         maxActive = 0;
         for (int i = 0; i < 5; ++i) maxActive = std::max(maxActive, Object(app, i).positionMover.active);
         EXPECT_EQ(maxActive, 0);
         return true;
       },
       [&](CGameApp& app) {
         EXPECT_EQ(Done(app), 1);
         // Naming object 9 must not create it either: the count stays at the five from the script.
         EXPECT_EQ(Game(app).GetImageObjectCount(), 5);
         EXPECT_EQ(Object(app, 1).x, 50);
         EXPECT_EQ(Object(app, 1).y, 60);
         EXPECT_EQ(Game(app).IsTimedWaitActive(), 0);
       }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsImage, FadeAndToneReachTheScreen) {
  std::vector<uint32_t> seen;
  const Case cases[] = {
      {"a fade out hides at once and fades over 15 frames",
       kScene + "<ImageLoad 2,box.bmp,300,100>\r\n" + kShow + "<ImageFade 2,15,OFF>\r\n<Mov done,1>\r\n<KW>\r\n", false,
       [&](CGameApp& app, int) {
         // Sampling starts once the script is past ImageFade. The visible flag is already 0 then,
         // while the box can still be seen fading on the screen.
         if (Done(app)) {
           EXPECT_EQ(Object(app, 2).visible, 0);
           seen.push_back(snippet::BackPixel(app, 350, 150));
         }
         // Ends the run after 25 samples, the 15 frames of the fade and ten more in which the
         // background must have settled.
         return seen.size() < 25;
       },
       [&](CGameApp&) {
         ASSERT_EQ(seen.size(), 25u);
         // Between the box and the background while it fades, the background at the end.
         int between = 0;
         // The comparison adds 1 for a pixel that is neither pure box nor pure background, that
         // is, one caught in mid-fade. A box that vanished at once would leave the count at 0.
         for (uint32_t p : seen) between += p != snippet::Rgb(kBox) && p != snippet::Rgb(kBg);
         EXPECT_GE(between, 10);
         EXPECT_EQ(seen.back(), snippet::Rgb(kBg));
       }},
      {"a dashed tone changes only the strength",
       kScene + "<ImageRGBA 0,0,0,255,0>\r\n<ImageRGBA 0,-,-,-,128>\r\n" + kShow + "<KW>\r\n", false, nullptr,
       [](CGameApp& app) {
         const FilterRecord& f = Object(app, 0).filter;
         EXPECT_EQ(f.toneRed, 0);
         EXPECT_EQ(f.toneGreen, 0);
         EXPECT_EQ(f.toneBlue, 255);
         EXPECT_EQ(f.toneStrength, 128);
         // With strength 128, red goes from 200 to 0 + 200 - 128 * 200 / 255 = 200 - 100 = 100,
         // green stays 0, and blue goes from 0 to 128 * 255 / 255 = 128. Integer division rounds
         // down, so the sum must follow the blend's own order of steps to match exactly.
         const uint32_t expected = static_cast<uint32_t>(TableBlend(kBg.r, 0, 128)) << 16 |
                                   static_cast<uint32_t>(TableBlend(kBg.g, 0, 128)) << 8 |
                                   static_cast<uint32_t>(TableBlend(kBg.b, 255, 128));
         EXPECT_EQ(snippet::BackPixel(app, 400, 100), expected);
       }},
      {"OFF clears the tone", kScene + "<ImageRGBA 0,0,0,255,128>\r\n<ImageRGBA 0,OFF>\r\n" + kShow + "<KW>\r\n", false,
       nullptr,
       [](CGameApp& app) {
         EXPECT_TRUE(Object(app, 0).filter.IsEmpty());
         EXPECT_EQ(snippet::BackPixel(app, 400, 100), snippet::Rgb(kBg));
       }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsImage, AnimationsAndRotations) {
  std::vector<uint32_t> shown;
  std::vector<double> angles, phases;
  const Case cases[] = {
      {"an animation list plays its frames at full size", "<ImageCreate 5>\r\n<ImageLoad 0,anim.csv>\r\n<KW>\r\n",
       false,
       [&](CGameApp& app, int frame) {
         // Frames of the game's start fade are left out, because their mixed colours would match
         // neither picture and break the sum below.
         if (frame > snippet::kStartFadeFrames) shown.push_back(snippet::BackPixel(app, 400, 100));
         return true;
       },
       [&](CGameApp& app) {
         EXPECT_EQ(Object(app, 0).drawMode, 1);
         EXPECT_EQ(CObjectManager::GetRate(&Object(app, 0)), 100);
         int first = 0, second = 0;
         for (uint32_t p : shown) {
           first += p == snippet::Rgb(kOther);
           second += p == snippet::Rgb(kBox);
         }
         EXPECT_GT(first, 0);
         EXPECT_GT(second, 0);
         // Each sampled pixel must be one of the two pictures in its pure colour, so a blank or
         // blended frame between them fails here.
         EXPECT_EQ(first + second, static_cast<int>(shown.size()));
       }},
      {"the pendulum swings by the amplitude at 0.1 a draw",
       kScene + "<ImageLoad 3,box.bmp,300,200>\r\n" + Sj(u8"<ImageMoveRotate 3,振り子,10,30,0,0>\r\n"_sj) + "<KW>\r\n",
       false,
       [&](CGameApp& app, int frame) {
         // Leaves the first frames for the script to start the swing. Phase and angle are stored
         // in pairs, so the same index in both lists means the same frame.
         if (frame > 3) {
           const RotationRecord& r = Object(app, 3).rotation;
           phases.push_back(r.phase);
           angles.push_back(r.angle);
         }
         return true;
       },
       [&](CGameApp& app) {
         EXPECT_EQ(Object(app, 3).drawMode, 2);
         EXPECT_EQ(Object(app, 3).rotation.mode, 3);
         // At 0.1 a draw, 31 samples span 3.0 radians. Even the worst such span, from -1.5 to 1.5,
         // reaches sin(1.5) * 30 = 29.9 degrees, which is why the widest swing may be required to
         // pass 29.
         ASSERT_GT(phases.size(), 30u);
         double widest = 0.0;
         for (size_t i = 0; i < angles.size(); ++i) {
           // Folded into 0 .. 360: a swing to the other side reads as 330 to 360.
           const double signedAngle = angles[i] > 180.0 ? angles[i] - 360.0 : angles[i];
           EXPECT_LE(std::fabs(signedAngle), 30.0 + 1e-9);
           EXPECT_NEAR(signedAngle, std::sin(phases[i]) * 30.0, 1e-6);
           widest = std::max(widest, std::fabs(signedAngle));
           if (i > 0) {
             // This also ties sampling to drawing: a frame without a draw, or with two, would give
             // a step of 0 or 0.2.
             EXPECT_NEAR(phases[i] - phases[i - 1], 0.1, 1e-9) << i;
           }
         }
         EXPECT_GT(widest, 29.0);
       }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsImage, KeepingTheAngleGoesOnFromWhereTheTurnStands) {
  // A turn of 1 degree a draw from 90; after half a second the same command again, keeping the
  // angle or not.
  struct Keep {
    // Goes in as the last argument of the second command; the empty word leaves that argument
    // blank.
    const char* word;
    bool keeps;
  };
  for (const Keep k : {Keep{u8"角度維持"_sj, true}, Keep{"", false}}) {
    std::vector<double> angles;
    // The second command gives 0 as its start angle. Without the keeping word the turn jumps back
    // there; with it the 0 is passed over and the turn goes on from the angle reached.
    const std::string script = kScene + "<ImageLoad 3,box.bmp,300,200>\r\n" +
                               Sj(u8"<ImageMoveRotate 3,右,100,90,0,0>\r\n<TW 500>\r\n"_sj) +
                               Sj(u8"<ImageMoveRotate 3,右,100,0,0,0,"_sj) + k.word + ">\r\n<Mov done,1>\r\n<KW>\r\n";
    const Case c{k.word, script, false,
                 [&](CGameApp& app, int frame) {
                   if (frame > 3) angles.push_back(Object(app, 3).rotation.angle);
                   return true;
                 },
                 [&](CGameApp& app) {
                   EXPECT_EQ(Done(app), 1);
                   ASSERT_GT(angles.size(), 20u);
                   int backwards = 0;
                   for (size_t i = 1; i < angles.size(); ++i) backwards += angles[i] < angles[i - 1];
                   // Counts the samples lower than the one before. A restart gives exactly one,
                   // for example 104, 105, 0, 1, and a kept angle gives none.
                   EXPECT_EQ(backwards, k.keeps ? 0 : 1);
                   // 90 plus one degree a draw, or a start again from 0.
                   if (k.keeps) {
                     EXPECT_GT(angles.back(), 90.0 + 30.0);
                   } else {
                     EXPECT_LT(angles.back(), 60.0);
                   }
                 }};
    Play(c);
  }
}

TEST(ScriptSnippetsImage, ImageInitAllResetsPrioritiesWhereChrInitKeepsThem) {
  // The highest of the five priorities goes to the background, so object 0 is drawn last, over the
  // character and the box. An order this far from the index order makes a reset easy to tell from
  // a kept one.
  const std::string loaded = kScene + "<ImageLoad 1,chr.bmp,50,100>\r\n<ImageLoad 2,box.bmp,300,100>\r\n" +
                             "<ImagePry 0,4>\r\n<ImagePry 1,3>\r\n";
  const Case cases[] = {
      {"ChrInit keeps the background and every priority", loaded + "<ChrInit>\r\n" + kShow + "<KW>\r\n", false, nullptr,
       [](CGameApp& app) {
         EXPECT_EQ(Object(app, 0).visible, 1);
         // The hiding is proved by these flags. The two pixels below show the background in any
         // case where object 0 is visible, since it covers the scene at priority 4.
         for (int i = 1; i < 5; ++i) EXPECT_EQ(Object(app, i).visible, 0) << i;
         EXPECT_EQ(Object(app, 0).priority, 4);
         EXPECT_EQ(Object(app, 1).priority, 3);
         EXPECT_EQ(snippet::BackPixel(app, 60, 150), snippet::Rgb(kBg));
         EXPECT_EQ(snippet::BackPixel(app, 350, 150), snippet::Rgb(kBg));
       }},
      {"ImageInit ALL clears every object and puts the priorities back in index order",
       loaded + "<ImageInit ALL>\r\n<ImageLoad 4,bg.bmp,0,0>\r\n<ImageLoad 1,chr.bmp,50,100>\r\n" + kShow + "<KW>\r\n",
       false, nullptr,
       [](CGameApp& app) {
         for (int i = 0; i < 5; ++i) {
           EXPECT_EQ(Object(app, i).priority, i);
           // Checks the other direction as well: not only which priority an object holds, but
           // which object stands at each place of the drawing order.
           EXPECT_EQ(Game(app).GetDrawOrder(i), i);
         }
         // Object 2 isn't loaded again after the clearing, so it must still be hidden.
         EXPECT_EQ(Object(app, 2).visible, 0);
         // Object 4 now draws last: over object 1, which stood on top of it before.
         EXPECT_EQ(snippet::BackPixel(app, 60, 150), snippet::Rgb(kBg));
         EXPECT_EQ(snippet::BackPixel(app, 350, 150), snippet::Rgb(kBg));
       }},
  };
  for (const Case& c : cases) Play(c);
}

}  // namespace
