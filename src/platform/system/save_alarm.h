// Waking for a save: what a backend that waits for its window's events asks of the watch
// (platform.h: WatchFiles) beyond what the game asks. The desktop's window without focus waits
// in SDL, which knows nothing of the watch; meanwhile the alarm watches on a thread of its own,
// and calls the backend back when a watched file is saved, so that the wait can end.
#pragma once

// Starts waiting for a save on a thread of the alarm's own: the first change of a watched file
// calls `wake` there, once, and is reported by the next WatchedFilesChanged; changes to other
// files of the watched folders are passed over. With nothing watched, or an alarm already
// running, it does nothing. Until StopSaveAlarm the caller leaves the watch alone.
void StartSaveAlarm(void (*wake)());
// Ends the alarm, woken or not; returns once its thread has ended.
void StopSaveAlarm();
