#pragma once

#include <QString>

class AppViewModel;

// Whether a startup has a finished analysis: a run of the window that finished, or one the
// window's library keeps.
namespace FinishedAnalyses {

// A library that cannot be read says nothing: the startup counts as not analysed.
bool has(const AppViewModel& viewModel, const QString& slug);

} // namespace FinishedAnalyses
