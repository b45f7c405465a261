// What the window's own controls tell assistive technology, where Qt's
// interfaces for their classes would say too little or too much.
#pragma once

namespace accessibility {

// Installs, once, the one factory that makes the window's own interfaces.
// Qt keeps the first interface it makes for an object, so this runs before
// the window is made.
void install();

} // namespace accessibility
