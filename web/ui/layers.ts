// The workspace's one stacking order for whatever floats over the page, lowest first: the team
// drawer, then dialogs (a dialog opened from the drawer covers it), then menus, pop-overs and
// tooltips (a menu opened inside a dialog shows over it). Toasts stay above all of them; their
// library keeps them on the topmost layer. Every layer here is portalled to the document's body,
// so no stacking context of the page (a chat window, a panel) can hold it underneath.
export const layer = {
  drawer: 'z-40',
  dialog: 'z-50',
  menu: 'z-[60]',
} as const;
