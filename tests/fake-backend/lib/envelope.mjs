// The result envelope every root field answers.
export const ok = (data = null) => ({ status: 200, success: true, msg: 'success', code: '0', data, timeCost: 1 });
export const failed = (msg, code = 'ERROR', data = null) => ({ status: 200, success: false, msg, code, data, timeCost: 1 });
