// An issue the user reports from the workspace, and the backend's name for its category.

export interface IssueReport {
  category: string;
  title: string;
  explain: string;
  attachments?: File[];
}

const REPAIR_TYPES: Record<string, string> = {
  room: 'Room',
  contact: 'Addressbook',
  message: 'Message',
  call: 'Call',
  channel: 'Video',
};

export function repairTypeOf(category: string): string {
  return Object.hasOwn(REPAIR_TYPES, category) ? REPAIR_TYPES[category] : 'Other';
}
