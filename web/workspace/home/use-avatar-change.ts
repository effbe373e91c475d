// The avatar change: the desktop's file dialog (the page's own file input where there is none), a check
// that the file is a picture the page can hold, the square crop, and the upload of the framed part.
import { useEffect, useRef, useState } from 'react';
import type { Area } from 'react-easy-crop';
import { pickImageFile, pickWithFallback } from '@/desktop/media-picker';
import { prepareImageForUpload } from '@/data/upload';
import { cropAvatar } from './crop-avatar';
import { saveProfile } from './profile-service';

type Say = (kind: 'success' | 'error' | 'clear', key?: string, message?: string) => void;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');

export function useAvatarChange(say: Say) {
  const inputRef = useRef<HTMLInputElement>(null);
  const [picked, setPicked] = useState<{ url: string; name: string } | null>(null);
  const [busy, setBusy] = useState(false);

  // The picture's address belongs to the dialog: released when it closes or the page goes.
  useEffect(() => () => {
    if (picked) URL.revokeObjectURL(picked.url);
  }, [picked]);

  const accept = async (file: File) => {
    say('clear');
    if (!file.type.startsWith('image/')) {
      say('error', 'personalHome.avatar.notImage');
      return;
    }
    try {
      // A picture whose header states more pixels than the page can decode is refused before it is read.
      const prepared = await prepareImageForUpload(file);
      setPicked({ url: URL.createObjectURL(prepared.file), name: file.name });
    } catch (error) {
      say('error', 'personalHome.avatar.failed', messageOf(error));
    }
  };

  const choose = () => void pickWithFallback(pickImageFile, (file) => void accept(file), () => inputRef.current?.click());

  const confirm = async (area: Area | null) => {
    if (!picked || busy) return;
    if (!area) {
      say('error', 'personalHome.avatar.noCrop');
      return;
    }
    setBusy(true);
    try {
      await saveProfile({ file: await cropAvatar(picked.url, area, picked.name) });
      setPicked(null);
      say('success', 'personalHome.avatar.updated');
    } catch (error) {
      say('error', 'personalHome.avatar.failed', messageOf(error));
    } finally {
      setBusy(false);
    }
  };

  const onInputChange = (files: FileList | null) => {
    const file = files?.[0];
    if (inputRef.current) inputRef.current.value = '';
    if (file) void accept(file);
  };

  return { inputRef, picked, busy, choose, confirm, cancel: () => setPicked(null), onInputChange };
}
