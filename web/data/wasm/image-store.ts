// The page database's image lives in IndexedDB: database `dbName`, store "database", key "data".

const STORE = 'database';
export const IMAGE_KEY = 'data';
/** Where an image that could not be opened is kept before the page starts with an empty one. */
export const BACKUP_KEY = 'data.backup';

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function openAt(name: string, version: number | undefined): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, version);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error(`IndexedDB ${name} is blocked by another connection`));
  });
}

/**
 * Opens the database at whatever version it has (a new one at version 1); one that exists without
 * the store is upgraded once to gain it.
 */
export async function openImageStore(name: string): Promise<ImageStore> {
  const first = await openAt(name, undefined);
  if (first.objectStoreNames.contains(STORE)) return new ImageStore(first);
  const next = first.version + 1;
  first.close();
  return new ImageStore(await openAt(name, next));
}

export class ImageStore {
  constructor(private readonly idb: IDBDatabase) {}

  async read(key: string = IMAGE_KEY): Promise<Uint8Array | null> {
    const tx = this.idb.transaction(STORE, 'readonly');
    const value: unknown = await requestResult(tx.objectStore(STORE).get(key));
    // Checked by tag rather than instanceof: the stored value may come from another realm.
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value as ArrayBuffer);
    return null;
  }

  write(image: Uint8Array, key: string = IMAGE_KEY): Promise<void> {
    return new Promise((resolve, reject) => {
      const tx = this.idb.transaction(STORE, 'readwrite');
      tx.objectStore(STORE).put(image, key);
      // Committed at once: a save made while the page is being left must not wait for the task
      // that would otherwise end the transaction, which never comes.
      tx.commit?.();
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error ?? new Error('IndexedDB write aborted'));
    });
  }

  close(): void {
    this.idb.close();
  }
}
