// The message menu at the spot where it was asked for (a long press or the context-menu gesture): the
// actions the message offers in their groups, then the mini-app items.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { MESSAGE_ACTION_GROUPS, type MessageActionKey } from './action-rules';
import { PointMenu, pointMenuItemClass as itemClass } from '@/ui/PointMenu';

export interface ExtraMenuItem {
  key: string;
  label: string;
  onSelect(): void;
}

export interface MessageActionMenuProps {
  position: { x: number; y: number };
  available: readonly MessageActionKey[];
  onAction(key: MessageActionKey): void;
  onClose(): void;
  extraItems?: readonly ExtraMenuItem[];
}

export function MessageActionMenu({ position, available, onAction, onClose, extraItems = [] }: MessageActionMenuProps) {
  const { t } = useTranslation('chat');
  const groups = [
    ...MESSAGE_ACTION_GROUPS.map((group) => group.filter((key) => available.includes(key)).map((key) => ({ key, label: t(`messageMenu.${key}`), onSelect: () => onAction(key) }))),
    [...extraItems],
  ].filter((group) => group.length > 0);
  if (groups.length === 0) return null;
  return (
    <PointMenu position={position} onClose={onClose} testId="message-menu" className="min-w-36">
      {groups.map((group, index) => (
        <Fragment key={group[0]!.key}>
          {index > 0 && <DropdownMenu.Separator className="my-1 h-px bg-slate-100" />}
          {group.map((item) => (
            <DropdownMenu.Item key={item.key} className={itemClass} onSelect={item.onSelect} data-testid={`message-menu-${item.key}`}>
              {item.label}
            </DropdownMenu.Item>
          ))}
        </Fragment>
      ))}
    </PointMenu>
  );
}
