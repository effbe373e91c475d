// A new icon for the floating button: the file goes with the next save, its picture shows in the previews
// at once. Only a file the page can show as a picture is taken; anything else is refused before it is sent.
import { useCallback, useState } from 'react';

export interface ChosenIcon {
  file: File;
  /** The picture as a data address, for the previews. */
  picture: string;
}

const readAsDataUrl = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('unreadable')));
    reader.onerror = () => reject(reader.error ?? new Error('unreadable'));
    reader.readAsDataURL(file);
  });

/** Whether the browser can draw `address` as a picture (a file named .png holding text cannot). */
const drawable = (address: string) =>
  new Promise<boolean>((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0);
    image.onerror = () => resolve(false);
    image.src = address;
  });

export function useIconChoice(notImage: string) {
  const [icon, setIcon] = useState<ChosenIcon | null>(null);
  const [problem, setProblem] = useState('');

  const choose = async (file: File) => {
    setProblem('');
    const picture = file.type.startsWith('image/') ? await readAsDataUrl(file).catch(() => '') : '';
    if (!picture || !(await drawable(picture))) {
      setProblem(notImage);
      return;
    }
    setIcon({ file, picture });
  };

  const clear = useCallback(() => setIcon(null), []);
  return { icon, problem, choose, clear };
}
