// The music thread: one worker that serves every ZDSoundVoice. It applies
// the commands the main thread queued, refills the streaming buffers and
// runs the synthesizers, then sleeps for the rest of its period. Voices
// enter and leave its care only through the two hand-over lists.
//
// Lock order: the music mutex, then (inside ThreadUpdate) the voice mutex.
// The main thread takes either alone, never both.
#include <chrono>
#include <thread>

#include "audio/ZAudioMgr.h"
#include "audio/ZSound.h"
#include "core/ZTempString.h"
#include "core/ZThreadTagger.h"
#include "core/ZTimer.h"
#include "platform/ZPlatform.h"

namespace
{
void RemoveFirst(ZArray<ZDSoundVoice*>& list, ZDSoundVoice* voice)
{
    for (u32 i = 0; i < list.Count(); ++i)
    {
        if (list[i] == voice)
        {
            list.RemoveAt(i);
            return;
        }
    }
}
} // namespace

void ZAudioMgr::StartMusicThread()
{
    if (musicThread)
        return;
    stopRequest = false;
    stopped = false;
    // Held until the application has copied the settings in.
    musicMutex.lock();
    musicMutexHeld = true;
    musicThread = ZThreadTagger::GetInstance()->CreateNamedThread("Music Thread", &ZAudioMgr::MusicThreadProc, nullptr);
    if (!musicThread)
    {
        musicMutexHeld = false;
        musicMutex.unlock();
    }
}

void ZAudioMgr::ReleaseMusicMutex()
{
    if (!musicMutexHeld)
        return;
    musicMutexHeld = false;
    musicMutex.unlock();
}

void ZAudioMgr::QueueVoiceAdd(ZDSoundVoice* voice)
{
    std::lock_guard<std::recursive_mutex> lock(musicMutex);
    pendingAdditions.Add(voice);
}

void ZAudioMgr::QueueVoiceDelete(ZDSoundVoice* voice)
{
    std::lock_guard<std::recursive_mutex> lock(musicMutex);
    pendingDeletions.Add(voice);
}

u32 ZAudioMgr::GetActiveVoiceCount()
{
    std::lock_guard<std::recursive_mutex> lock(musicMutex);
    return activeVoices.Count();
}

void ZAudioMgr::ServeVoices()
{
    {
        std::lock_guard<std::recursive_mutex> lock(musicMutex);
        for (ZDSoundVoice* voice : pendingAdditions)
        {
            voice->OnStart();
            activeVoices.Add(voice);
        }
        pendingAdditions.Reset();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(musicMutex);
        for (ZDSoundVoice* voice : activeVoices)
            voice->ThreadUpdate();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(musicMutex);
        for (ZDSoundVoice* voice : pendingDeletions)
        {
            RemoveFirst(activeVoices, voice);
            voice->DoStop();
            voice->OnStop();
            delete voice;
        }
        pendingDeletions.Reset();
    }
}

void ZAudioMgr::DeletePendingVoices()
{
    // Only once no thread serves the voices: a released voice would
    // otherwise never be deleted. A voice still waiting to be taken over is
    // started first, so that OnStop always follows OnStart.
    std::lock_guard<std::recursive_mutex> lock(musicMutex);
    for (ZDSoundVoice* voice : pendingDeletions)
    {
        bool waiting = false;
        for (ZDSoundVoice* added : pendingAdditions)
            waiting = waiting || added == voice;
        if (waiting)
        {
            RemoveFirst(pendingAdditions, voice);
            voice->OnStart();
        }
        else
        {
            RemoveFirst(activeVoices, voice);
        }
        voice->DoStop();
        voice->OnStop();
        delete voice;
    }
    pendingDeletions.Reset();
}

i32 ZAudioMgr::GetMusicSleepMilliseconds(f32 updateFraction, f32 streamLength, f32 elapsed)
{
    const f32 milliseconds = (updateFraction * streamLength - elapsed) * 1000.0f - 15.6f;
    if (!(milliseconds > 0.0f))
        return 0;
    // Never longer than a second, whatever the settings say.
    return milliseconds > 1000.0f ? 1000 : static_cast<i32>(milliseconds);
}

u32 ZAudioMgr::MusicThreadProc(void* parameter)
{
    ZAudioMgr* manager = ZAudioMgr::GetInstance();
    ZTimer timer;
    timer.Init();
    for (;;)
    {
        manager->ServeVoices();
        // Texts formatted during the pass (stream logging) are done with.
        ZTempString::FreeAll();

        bool stopNow;
        {
            std::lock_guard<std::recursive_mutex> lock(manager->musicMutex);
            stopNow = manager->stopRequest;
        }

        timer.Update();
        const f32 elapsed = static_cast<f32>(timer.GetDelta());
        const i32 sleep =
            GetMusicSleepMilliseconds(manager->streamUpdatePercent, manager->streamLength, elapsed);
        if (sleep > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
        timer.Update();

        if (stopNow)
        {
            std::lock_guard<std::recursive_mutex> lock(manager->musicMutex);
            manager->stopped = true;
            return 0;
        }
    }
}

void ZAudioMgr::StopMusicThread()
{
    // A thread still waiting for the settings could never see the request.
    ReleaseMusicMutex();
    if (musicThread)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(musicMutex);
            stopRequest = true;
        }
        for (;;)
        {
            {
                std::lock_guard<std::recursive_mutex> lock(musicMutex);
                if (stopped)
                    break;
            }
            ZPlatform::YieldThread();
        }
        musicThread->Wait();
        delete musicThread;
        musicThread = nullptr;
    }
    // A thread that never started has nothing to wait for.
    DeletePendingVoices();
}
