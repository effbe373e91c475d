// What the robot's knowledge view reads and writes: every call carries the robot and service number it is
// about, and goes through the team administration calls.
import type { AttachmentProgress, PromptConfig, RobotAssets } from '@/data/backend-api/tenant';
import { adminCall } from '../../admin-calls';

export interface KnowledgeScope {
  robotId: string;
  robotServiceId: string;
  serviceNumberId: string;
}

export const knowledgeData = {
  assets: (scope: KnowledgeScope) => adminCall<RobotAssets | undefined>('getRobotServiceAssets', { ...scope }),
  addText: (scope: KnowledgeScope, content: string) => adminCall('setRobotServicePlainText', { ...scope, content }),
  addWebSite: (scope: KnowledgeScope, url: string, remark: string) => adminCall('setRobotServiceWebSite', { ...scope, webSites: [{ url, remark: remark || undefined }] }),
  addVideo: (scope: KnowledgeScope, youtubeLink: string, remark: string) => adminCall('setRobotServiceYoutubeLink', { ...scope, youtubeContents: [{ youtubeLink, remark: remark || undefined }] }),
  progress: (scope: KnowledgeScope, taskId: string) => adminCall<AttachmentProgress | undefined>('getRobotServiceAttachmentProgress', { ...scope, taskId }),
  deleteText: (scope: KnowledgeScope, content: string) => adminCall<boolean>('deleteRobotServicePlainText', { ...scope, content }),
  deleteWebSite: (scope: KnowledgeScope, url: string) => adminCall<boolean>('deleteRobotServiceWebSite', { ...scope, webSite: url }),
  deleteVideo: (scope: KnowledgeScope, link: string) => adminCall<boolean>('deleteRobotServiceYoutubeLink', { ...scope, youtubeLinks: [link] }),
  deleteFile: (scope: KnowledgeScope, name: string) => adminCall<boolean>('deleteRobotServiceFile', { ...scope, fileNames: [name] }),
  /** Sends a knowledge file with its upload progress (whole percentages); the signal cancels it. */
  uploadFile: (scope: KnowledgeScope, file: File, sending: { signal: AbortSignal; onProgress(percent: number): void }) =>
    adminCall('uploadRobotServiceAttachment', { ...scope }, file, sending),
  download: (scope: KnowledgeScope, filePath: string) => adminCall<unknown>('downloadRobotServiceAttachment', { ...scope, filePath }),
  promptConfig: (scope: KnowledgeScope) => adminCall<PromptConfig | undefined>('getRobotServicePromptConfig', { ...scope }),
  savePromptConfig: (scope: KnowledgeScope, promptConfig: PromptConfig) => adminCall<boolean>('saveRobotServicePromptConfig', { ...scope, promptConfig }),
};
