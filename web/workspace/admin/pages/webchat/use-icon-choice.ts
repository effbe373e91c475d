// A new icon for the floating button: the file goes with the next save, its picture shows in the previews
// at once. Only a file the page can show as a picture is taken; anything else is refused before it is sent.
import { useCallback, useState } from 'react';
import { pictureOf } from '../picture-file';

export interface ChosenIcon {
  file: File;
  /** The picture as a data address, for the previews. */
  picture: string;
}

export function useIconChoice(notImage: string) {
  const [icon, setIcon] = useState<ChosenIcon | null>(null);
  const [problem, setProblem] = useState('');

  const choose = async (file: File) => {
    setProblem('');
    const picture = await pictureOf(file);
    if (!picture) {
      setProblem(notImage);
      return;
    }
    setIcon({ file, picture });
  };

  const clear = useCallback(() => setIcon(null), []);
  return { icon, problem, choose, clear };
}
