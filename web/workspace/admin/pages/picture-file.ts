// Whether a chosen file is a picture the page can show: its declared type says image and the browser draws
// it (a file named .png holding text is not). The pages check this before anything is sent.

const readAsDataUrl = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('unreadable')));
    reader.onerror = () => reject(reader.error ?? new Error('unreadable'));
    reader.readAsDataURL(file);
  });

const drawable = (address: string) =>
  new Promise<boolean>((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0);
    image.onerror = () => resolve(false);
    image.src = address;
  });

/** The file as a data address when it is a picture the page can draw, else the empty text. */
export async function pictureOf(file: File): Promise<string> {
  const picture = file.type.startsWith('image/') ? await readAsDataUrl(file).catch(() => '') : '';
  return picture && (await drawable(picture)) ? picture : '';
}
