// Room types as mini-app catalogues write them: many spellings and older names for a few kinds of room.
// A type folds to a key (blanks, "_" and "-" dropped, lower-cased); a key stands for a set of alias words,
// and two types match when their sets share a word. A key not in the table stands for itself alone.
const GROUPS: ReadonlyArray<[readonly string[], readonly string[]]> = [
  [['accountperson', 'friend', 'one', 'person'], ['person', 'one', 'friend']],
  [['kovasystem', 'brelosystem', 'robot', 'system', 'systemchatroom'], ['system']],
  [['business', 'taskroom'], ['business', 'object']],
  [['object'], ['business']],
  [['businesscustomer', 'customeronline', 'serviceroom', 'servicenumbercustomer', 'services'], ['services']],
  [['businessemployee'], ['services', 'servicemember']],
  [['businesssecretary', 'servicemember', 'servicenumberagent', 'servicenumberemployee'], ['servicemember']],
  [['discuss', 'group', 'groupowner', 'linegroup', 'servicenumbergroup'], ['group']],
];

export const nuboRoomTypeAliases: ReadonlyMap<string, readonly string[]> = new Map(GROUPS.flatMap(([keys, aliases]) => keys.map((key) => [key, aliases] as const)));

export const roomTypeKey = (type: string): string => type.trim().replace(/[\s_-]/g, '').toLowerCase();

const aliasesOf = (type: string): readonly string[] => {
  const key = roomTypeKey(type);
  return nuboRoomTypeAliases.get(key) ?? [key];
};

export function roomTypesMatch(a: string, b: string): boolean {
  const words = aliasesOf(b);
  return aliasesOf(a).some((word) => words.includes(word));
}
