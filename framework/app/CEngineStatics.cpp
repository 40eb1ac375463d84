// The static objects live in this one translation unit, so that their order of
// construction is the order of definition below (and their destruction the reverse).
#include "framework/app/CEngineStatics.h"

#include "framework/display/CDirectDrawManager.h"
#include "framework/util/CAppMouse.h"
#include "framework/util/CCriticalSection.h"
#include "framework/util/CEffectTable.h"
#include "framework/util/CLogFile.h"
#include "framework/util/CTimerResolution.h"

namespace {

CTimerResolution g_timerResolution;
CEffectTable g_effectTable;
CAppMouse g_appMouse;
CDirectDrawManager g_directDrawManager;
std::vector<CDirectDrawSurface*> g_surfaceRegistry;
std::list<CSoundBuffer*> g_streamBufferList;
CCriticalSection g_streamBufferLock;
CLogFile g_engineLog("errorlog.txt");
CLogFile g_sentakuLog("sentaku.txt");

}  // namespace

CTimerResolution& GetTimerResolution() { return g_timerResolution; }
CEffectTable& GetEffectTable() { return g_effectTable; }
CAppMouse& GetAppMouse() { return g_appMouse; }
CDirectDrawManager& GetDirectDrawManager() { return g_directDrawManager; }
std::vector<CDirectDrawSurface*>& GetSurfaceRegistry() { return g_surfaceRegistry; }
std::list<CSoundBuffer*>& GetStreamBufferList() { return g_streamBufferList; }
CCriticalSection& GetStreamBufferLock() { return g_streamBufferLock; }
CLogFile& GetEngineLog() { return g_engineLog; }
CLogFile& GetSentakuLog() { return g_sentakuLog; }
