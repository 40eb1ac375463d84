// The engine's static objects, built before the entry in a fixed order and destroyed in
// reverse after it returns: the timer resolution, the lookup tables, the global mouse, the
// DirectDraw manager, the surface registry, the stream-buffer list and its lock, the engine
// log and the choice log. Restoring the timer resolution is the very last step.
#pragma once

#include <list>
#include <vector>

class CAppMouse;
class CCriticalSection;
class CDirectDrawManager;
class CDirectDrawSurface;
class CEffectTable;
class CLogFile;
class CSoundBuffer;
class CTimerResolution;

CTimerResolution& GetTimerResolution();
CEffectTable& GetEffectTable();
CAppMouse& GetAppMouse();
CDirectDrawManager& GetDirectDrawManager();
// Every CDirectDrawSurface that has a DirectDraw surface (the registry does not own them).
std::vector<CDirectDrawSurface*>& GetSurfaceRegistry();
// Every playing streaming sound buffer (the list does not own them), and its lock.
std::list<CSoundBuffer*>& GetStreamBufferList();
CCriticalSection& GetStreamBufferLock();
// The engine log "errorlog.txt" and the choice log "sentaku.txt", both switched off.
CLogFile& GetEngineLog();
CLogFile& GetSentakuLog();
