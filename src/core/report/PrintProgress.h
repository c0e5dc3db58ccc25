#pragma once

#include <functional>

namespace Sobrela {

// Told after every page a print job has finished: pages done and pages in
// all (pages x copies). Returns false to stop the job after that page.
using PrintProgress = std::function<bool(int done, int total)>;

} // namespace Sobrela
