// A small link record of two flags and an optional peer: releasing the link raises the
// peer's flag B and forgets the peer.
#pragma once

class CFlagLink {
 public:
  CFlagLink() = default;

  void SetFlagA(int flag) { m_flagA = flag ? 1 : 0; }
  int GetFlagA() const { return m_flagA; }
  void SetFlagB(int flag) { m_flagB = flag ? 1 : 0; }
  int GetFlagB() const { return m_flagB; }
  void Link(CFlagLink* peer) { m_peer = peer; }
  CFlagLink* GetPeer() const { return m_peer; }
  void Release();

 private:
  CFlagLink* m_peer = nullptr;
  unsigned char m_flagA = 0;
  unsigned char m_flagB = 0;
};
