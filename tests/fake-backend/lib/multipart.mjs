// Reads multipart bodies with busboy: text fields and files (kept in memory, up to the backend's upload cap).
import { createHash } from 'node:crypto';
import busboy from 'busboy';

const MAX_FILE_BYTES = 100 * 1024 * 1024;

export function readMultipart(req) {
  return new Promise((resolve, reject) => {
    const fields = {};
    const files = [];
    let parser;
    try {
      // Browsers send file names as UTF-8; busboy would read them as Latin-1 otherwise.
      parser = busboy({ headers: req.headers, defParamCharset: 'utf8', limits: { fileSize: MAX_FILE_BYTES } });
    } catch (error) {
      reject(error);
      return;
    }
    parser.on('field', (name, value) => {
      fields[name] = value;
    });
    parser.on('file', (field, stream, info) => {
      const chunks = [];
      stream.on('data', (chunk) => chunks.push(chunk));
      stream.on('end', () => {
        const data = Buffer.concat(chunks);
        const sha256 = createHash('sha256').update(data).digest('hex');
        files.push({ field, filename: info.filename, mimeType: info.mimeType, size: data.length, sha256, data, truncated: stream.truncated === true });
      });
    });
    parser.on('error', reject);
    parser.on('close', () => resolve({ fields, files }));
    // A request the client gave up on never ends: without this the reader would wait forever.
    req.on('close', () => {
      if (!req.complete) reject(new Error('request aborted'));
    });
    req.pipe(parser);
  });
}

function setPath(root, path, value) {
  const keys = path.split('.');
  let node = root;
  for (const key of keys.slice(0, -1)) {
    if (node[key] === null || typeof node[key] !== 'object') node[key] = {};
    node = node[key];
  }
  node[keys.at(-1)] = value;
}

/**
 * Turns a GraphQL multipart request ("operations", "map", numbered files) into the JSON request body,
 * each file placed at its object path as a description of what arrived.
 */
export function graphqlFromMultipart({ fields, files }) {
  const operations = JSON.parse(fields.operations ?? 'null');
  if (!operations || typeof operations !== 'object') throw new Error('multipart request without "operations"');
  const map = JSON.parse(fields.map ?? '{}');
  const placed = [];
  for (const [index, paths] of Object.entries(map)) {
    const file = files.find((f) => f.field === index);
    if (!file) throw new Error(`multipart map names file ${index}, which did not arrive`);
    for (const path of paths) {
      const description = { filename: file.filename, mimeType: file.mimeType, size: file.size };
      // The bytes travel with the description for the handlers that keep the file, never into the request log.
      Object.defineProperty(description, 'data', { value: file.data, enumerable: false });
      setPath(operations, path, description);
      placed.push({ path, ...description, sha256: file.sha256 });
    }
  }
  return { body: operations, files: placed };
}
