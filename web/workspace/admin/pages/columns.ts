// Side-by-side columns of the administration pages. The panel is narrow beside a chat at the window's
// smallest size and wide on its own, whatever the window's width, so the viewport's breakpoints say
// nothing about it: cards, fields and figures stand side by side only where the panel itself has room
// for each at its least width, and stack otherwise (one column never wider than the panel). Such a grid
// asks nothing of the width of a grid it stands in (min-w-0): its columns' least width would otherwise
// widen that grid past the panel.
export const CARD_COLUMNS = 'grid min-w-0 grid-cols-[repeat(auto-fit,minmax(min(16rem,100%),1fr))]';
export const FIELD_COLUMNS = 'grid min-w-0 grid-cols-[repeat(auto-fit,minmax(min(14rem,100%),1fr))]';
export const FIGURE_COLUMNS = 'grid min-w-0 grid-cols-[repeat(auto-fit,minmax(min(7.5rem,100%),1fr))]';
