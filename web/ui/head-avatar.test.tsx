import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AVATAR_PALETTE, avatarBackground, avatarInitials } from './avatar-initials';
import { HeadAvatar } from './HeadAvatar';
import { installAvatarSource } from './use-avatar-url';

installAvatarSource(async (id: string) => (id === 'av-ok' ? 'iVBORok' : ''));

describe('avatar initials', () => {
  it.each([
    ['Sales Team', 'ST'],
    ['  sales   team  ', 'ST'],
    ['a_b', 'AB'],
    ['anna-lee_x', 'AL'],
    ['-solo', '-S'],
    ['Kova (TW)', 'K('],
    ['john.doe', 'JD'],
    ['三個字', '三個'],
    ['王 小明', '王小'],
    ['x', 'X'],
    ['😀smile', '😀S'],
    ['', 'U'],
    ['   ', 'U'],
    [undefined, 'U'],
  ])('%j → %j', (text, expected) => expect(avatarInitials(text)).toBe(expected));

  it('colours by the sum of the initials’ codes modulo 14 unless a background is given', () => {
    // S (83) + T (84) = 167; 167 mod 14 = 13.
    expect(avatarBackground('ST')).toBe('#2ECC71');
    expect(avatarBackground('U')).toBe(AVATAR_PALETTE[85 % 14]);
    expect(avatarBackground('ST', '#123456')).toBe('#123456');
    expect(avatarBackground('三個')).toBe(AVATAR_PALETTE[(0x4e09 + 0x500b) % 14]);
  });
});

describe('HeadAvatar', () => {
  it('falls back to the initials when the picture fails, and tries again for another address', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const view = render(<HeadAvatar imageUrl="https://cdn.test/a.png" fallbackText="Sales Team" favorite pinned testIdPrefix="t" />);
    expect(screen.getByTestId('t-image')).toHaveAttribute('src', 'https://cdn.test/a.png');
    expect(screen.getByTestId('t-favorite')).toBeInTheDocument();
    expect(screen.getByTestId('t-pinned')).toBeInTheDocument();
    fireEvent.error(screen.getByTestId('t-image'));
    expect(screen.getByTestId('t-initials')).toHaveTextContent('ST');
    expect(screen.getByTestId('t-initials')).toHaveStyle({ backgroundColor: '#2ECC71' });
    expect(errors).toHaveBeenCalledWith('[head-avatar] image render failed', 'https://cdn.test/a.png');
    view.rerender(<HeadAvatar imageUrl="https://cdn.test/b.png" fallbackText="Sales Team" testIdPrefix="t" />);
    expect(screen.getByTestId('t-image')).toHaveAttribute('src', 'https://cdn.test/b.png');
    expect(screen.queryByTestId('t-favorite')).toBeNull();
    errors.mockRestore();
  });

  it('shows a resolved avatar id, and the initials for an id without a picture', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const view = render(<HeadAvatar avatarId="av-ok" fallbackText="x" />);
    expect(screen.getByTestId('head-avatar-initials')).toHaveTextContent('X');
    await vi.waitFor(() => expect(screen.getByTestId('head-avatar-image')).toHaveAttribute('src', 'data:image/png;base64,iVBORok'));
    view.rerender(<HeadAvatar avatarId="av-empty" fallbackText="x" fallbackBackground="#000000" />);
    expect(screen.getByTestId('head-avatar-initials')).toHaveStyle({ backgroundColor: '#000000' });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('[avatar-resolver] empty avatar payload', 'av-empty'));
    expect(screen.queryByTestId('head-avatar-image')).toBeNull();
    warn.mockRestore();
  });
});
