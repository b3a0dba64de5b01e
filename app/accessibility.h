#pragma once
// What screen readers and UI automation learn of the widgets beyond what Qt
// tells them by itself.
namespace Accessibility {

// Once per process, before the first widget is asked for: a group box is
// named by its own title. Qt names a group box that sits inside another after
// the outer box's title, so every setting's box on a page would be read out as
// its section.
void install();

} // namespace Accessibility
