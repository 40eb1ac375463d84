// The strip of six large buttons (save, load, configuration, back to the title, close, quit)
// laid over the game screen. It holds its layout and pictures, draws itself and finds the
// hovered button; the game reads the hovered entry on a click and carries out the action.
#pragma once

#include <memory>

class CDirectDrawSurface;

class CRightClickMenu {
 public:
  // The entries: 0 the base picture, 1 to 6 the buttons, in the game's item numbers.
  enum Entry { kBase = 0, kSave = 1, kLoad = 2, kConfig = 3, kTitle = 4, kClose = 5, kQuit = 6, kNone = 7 };
  static constexpr int kEntryCount = 7;
  struct EntryRecord {
    int x, y, sourceX, sourceY, hoverX, hoverY, width, height, picture;
  };

  CRightClickMenu();
  ~CRightClickMenu();
  CRightClickMenu(const CRightClickMenu&) = delete;
  CRightClickMenu& operator=(const CRightClickMenu&) = delete;

  // Closed, the layout written anew and both pictures ("menu_base.bmp", "menu_parts.bmp")
  // read again: 1.
  int Load();
  int Open();
  int Close();
  int IsOpen() const { return m_open; }
  // The button under the mouse at the last Draw, kNone when none.
  int GetHovered() const { return m_hovered; }
  const EntryRecord& GetEntry(int n) const;
  CDirectDrawSurface* GetPicture(int n) const;
  int DrawEntry(CDirectDrawSurface* target, int n);
  // Closed: 0. Else the base and the six buttons (the one hovered at the last draw from its
  // hover look), then the hovered button found anew: 1.
  int Draw(CDirectDrawSurface* target);
  // The button 1 to 6 whose rectangle holds the point (edges included), kNone when none.
  int EntryAt(int x, int y) const;

 private:
  std::unique_ptr<CDirectDrawSurface> m_pictures[2];
  int m_open = 0;
  EntryRecord m_entries[kEntryCount] = {};
  int m_hovered = kNone;
  int m_lastHovered = kNone;
};
