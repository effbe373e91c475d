// The emoji of the picker's first tab, in three groups. Each group's title is a `chat` text key.

export interface EmojiGroup {
  titleKey: string;
  emoji: readonly string[];
}

const SMILEYS = [
  '😀', '😃', '😄', '😁', '😆', '😅', '🤣', '😂', '🙂', '🙃', '😉', '😊', '😇', '🥰', '😍', '🤩', '😘', '😗', '😚', '😙',
  '😋', '😛', '😜', '🤪', '😝', '🤑', '🤗', '🤭', '🤫', '🤔', '🤐', '🤨', '😐', '😑', '😶', '😏', '😒', '🙄', '😬', '🤥',
  '😌', '😔', '😪', '🤤', '😴', '😷', '🤒', '🤕', '🤢', '🤮', '🤧', '🥵', '🥶', '🥴', '😵', '🤯', '🤠', '🥳', '😎', '🤓',
  '🧐', '😕', '😟', '🙁', '😮', '😯', '😲', '😳', '🥺', '😦', '😧', '😨', '😰', '😥', '😢', '😭', '😱', '😖', '😣', '😞',
  '😓', '😩',
] as const;

const GESTURES = [
  '👋', '🤚', '🖐️', '✋', '🖖', '👌', '🤏', '✌️', '🤞', '🤟', '🤘', '🤙', '👈', '👉', '👆', '👇', '☝️', '👍', '👎', '✊',
  '👊', '🤛', '🤜', '👏', '🙌', '👐', '🤲', '🤝', '🙏', '💪',
] as const;

const HEARTS_AND_SYMBOLS = [
  '❤️', '🧡', '💛', '💚', '💙', '💜', '🖤', '🤍', '🤎', '💔', '❣️', '💕', '💞', '💓', '💗', '💖', '💘', '💝', '💟', '☮️',
  '✨', '⭐', '🌟', '💯', '✅', '❌', '❗', '❓', '🔥', '🎉',
] as const;

export const EMOJI_GROUPS: readonly EmojiGroup[] = [
  { titleKey: 'composer.emojiGroups.smileys', emoji: SMILEYS },
  { titleKey: 'composer.emojiGroups.gestures', emoji: GESTURES },
  { titleKey: 'composer.emojiGroups.symbols', emoji: HEARTS_AND_SYMBOLS },
];
