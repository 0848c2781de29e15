#pragma once
// Sound libraries below SDL print their own errors to the terminal: ALSA writes several lines when
// a machine has no sound card, before SDL can say anything. The game says one line of its own.

namespace hh {

// Keeps ALSA's own error lines off the terminal for the process's life. Call before the audio
// device is first opened; does nothing where ALSA is not installed.
void quietDeviceMessages();

}  // namespace hh
