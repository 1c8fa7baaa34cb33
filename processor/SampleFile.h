#pragma once

#include "engine/Records.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Turning a user's audio file into a slot sample.

    The header's numbers are checked before anything is sized by them, so a damaged or hostile
    file can neither make the loader allocate without bound nor hand the decoder counts it
    cannot cope with. Message thread or the host's state thread; allocates and reads the disk.
*/
namespace ql::sampleFile
{

/** The longest stretch of a file a slot keeps; a longer file loads as its beginning. */
constexpr double maxSeconds = 20.0;

/** Sample rates above this are taken for a damaged header: nothing records faster. */
constexpr double maxSampleRate = 768000.0;

/** More channels than this are taken for a damaged header; a slot keeps two at most anyway. */
constexpr unsigned int maxChannels = 64;

/** The extensions a folder is stepped through by, without dots (compared ignoring case). */
constexpr const char* extensions = "wav;aif;aiff;flac;mp3;ogg";

/** Reads a file into a new, normalised sample named after the file (without its extension):
    the first two channels at most, the first maxSeconds at most, samples that are not finite
    read as silence. Null when no format reads the file, when it holds fewer than two samples,
    when its header's rate, channel count or length are absurd, or when the read fails or the
    file holds less audio than its header declares. */
std::shared_ptr<ql::SampleData> read (juce::AudioFormatManager& formats, const juce::File& file);

} // namespace ql::sampleFile
