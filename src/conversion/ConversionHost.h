#pragma once

#include "molecule/WarningSink.h"

#include <string>

namespace orbiscribe {

struct HeldPicture;

// The window operations a conversion uses. The window implements them with
// its controls and dialogs, the command line with its arguments and terminal.
class ConversionHost : public WarningSink {
public:
    virtual void setCalculateEnabled(bool enabled) = 0;
    virtual std::string outputDialogFileName() = 0;
    virtual std::string inputFileName() = 0;
    virtual std::string parametersFileName() = 0;
    // Whether the user chose the parameter file rather than taking the
    // proposed default. Classic files always use the parameter file; a MOPAC
    // 2016+ file takes its exponents from it only when it was chosen.
    virtual bool parametersChosen() { return !parametersFileName().empty(); }
    // A modal message titled "Orbiscribe error" with one OK button.
    virtual void showError(const std::string& message) = 0;
    // A whole percentage, 0 to 100.
    virtual void setProgress(int percent) = 0;
    // Asked after every lattice layer: true stops the conversion there. The
    // scene is then incomplete, and the job says so through its outcome.
    // Called on the thread that runs the conversion.
    virtual bool stopRequested() { return false; }
    // Whether an outside renderer may show its own progress (on a terminal).
    virtual bool showsRenderProgress() { return false; }
    // Whether the scene is written under a temporary name and renamed into
    // place once complete (see OutputWriting). The window writes in place,
    // as it always has: a stopped or failed scene stays as far as it got.
    virtual bool writesThroughTemporaryFile() { return false; }
    // A picture whose surface is ready. A host that renders a run's pictures
    // together, with one camera for all, takes it (true) and the job renders
    // nothing; by default each picture is rendered at once, framed alone.
    virtual bool holdPicture(HeldPicture&) { return false; }
};

} // namespace orbiscribe
