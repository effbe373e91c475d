// A form posted from the page with upload progress and cancellation: only a plain request object reports how
// much of the body has left, so both upload paths (the REST message upload and the GraphQL multipart upload)
// send through here when the caller wants progress.

export interface ProgressOptions {
  signal?: AbortSignal;
  onProgress?: (percent: number) => void;
}

export interface RawAnswer {
  status: number;
  statusText: string;
  body: string;
}

/** The error a cancelled upload fails with. */
export function abortError(): Error {
  if (typeof DOMException === 'function') return new DOMException('aborted', 'AbortError');
  const error = new Error('上传失败：请求已取消');
  error.name = 'AbortError';
  return error;
}

export function postWithProgress(url: string, headers: Headers, form: FormData, options: ProgressOptions): Promise<RawAnswer> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('POST', url);
    headers.forEach((value, name) => xhr.setRequestHeader(name, value));
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) options.onProgress?.(Math.min(100, Math.round((event.loaded / event.total) * 100)));
    };
    xhr.onload = () => resolve({ status: xhr.status, statusText: xhr.statusText, body: xhr.responseText });
    xhr.onerror = () => reject(new Error('上传失败：网络错误'));
    xhr.onabort = () => reject(abortError());
    // The signal may have fired while the headers were being gathered; a listener added now would never run.
    if (options.signal?.aborted) {
      reject(abortError());
      return;
    }
    options.signal?.addEventListener('abort', () => xhr.abort(), { once: true });
    xhr.send(form);
  });
}
